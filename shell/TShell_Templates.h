#pragma once

// The window templates of the shell, registered as prefabs under
// "Windows/<class>". Each window builds its own template beside its class
// (Build_Template); this is the list of them.
class TShell_Templates {
public:
    // Registers every template; calling it again changes nothing.
    static void Register();
};
