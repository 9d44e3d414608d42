#pragma once

// A benchmark of the real art measures nothing when the art is missing (the
// engine draws stand-ins instead): these stop the program with an error.

// The assets folder was found and holds the catalogue; else exits with 1.
void RequireAssets(const char* program);
// The picture at that path loaded; else exits with 1.
void RequirePicture(const char* program, const char* path, bool loaded);
