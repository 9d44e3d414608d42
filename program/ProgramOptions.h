#pragma once

#include "program/ConfigFile.h"

#include <CLI/App.hpp>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace program {

// The command line of one program: "--name value" and "--name=value",
// "--help" (every option with its meaning, default and unit) and "--version".
// A config file's keys fill what the command line left open.
class ProgramOptions {
public:
    ProgramOptions(const std::string& program, const std::string& description);

    // Where the options are declared (add_option, add_flag, ...).
    CLI::App& App() { return app_; }
    // The last lines of --help: the config file's path and anything else
    // the program wants a user to know.
    void Set_Footer(const std::string& text) { app_.footer(text); }

    // Parses the command line. On --help or --version the text goes to
    // `out` and the result is 0; a bad command line is a message on `err`
    // and 2; nullopt when the program goes on.
    std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

    // Applies the file's entries whose key `keys` maps to an option's long
    // name (without "--"), then the command line again, so that a flag wins
    // over the file. A key in `others` is read by another part of the
    // program and left alone; any other key is returned as a warning naming
    // the file and line. A bad value throws std::invalid_argument naming
    // the file and line.
    std::vector<std::string> Apply_Config(const ConfigFile& file,
                                          const std::map<std::string, std::string>& keys,
                                          const std::set<std::string>& others = {});

    // Whether the command line gave the option (its long name, without "--").
    bool Given(const std::string& name) const { return given_.count(name) > 0; }

    const std::string& Program() const { return program_; }

private:
    void Parse_Args(const std::vector<std::string>& args);

    std::string program_;
    CLI::App app_;
    std::vector<std::string> args_;
    std::set<std::string> given_;
};

} // namespace program
