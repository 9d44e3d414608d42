#pragma once

// The window templates of the shell, registered as prefabs under
// "Windows/<class>": every named control the code looks up, in a plain
// layout. The art and the final layout replace the looks, not the names.
class TShell_Templates {
public:
    // Registers every template; calling it again changes nothing.
    static void Register();
};
