/*
 * Parses a program's options with CLI11 and then lets a config file fill in what the command line
 * left open. Parse must come first: it stores args_ and given_, which Apply_Config relies on.
 * Parse returns an exit code when the program should end, 0 after help or version and 2 after an
 * error, and nothing when it should go on.
 */
#include "program/ProgramOptions.h"

#include "program/Version.h"

#include <CLI/CLI.hpp>
#include <stdexcept>

namespace program {

namespace {

constexpr std::size_t kNameColumn = 34;
constexpr std::size_t kHelpWidth = 110;

// One paragraph broken into lines of at most `width` characters at spaces
// (counting bytes: the help texts are ASCII).
std::string Wrap_Paragraph(const std::string& text, std::size_t width) {
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        // The 1 is the space before the word. A word longer than the width is not broken but gets
        // a line to itself.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line;
}

// Every line of the text wrapped on its own.
std::string Wrap(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    // With <= a text that ends in a line break gets one more, empty pass, which keeps that final
    // break.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        out += (start == 0 ? "" : "\n") + Wrap_Paragraph(text.substr(start, end - start), width);
        start = end + 1;
    }
    return out;
}

} // namespace

ProgramOptions::ProgramOptions(const std::string& program, const std::string& description)
    : program_(program), app_(description, program) {
    app_.set_version_flag("--version", program + " " + kVersionText, "Prints the version and exits");
    app_.set_help_flag("-h,--help", "Prints this help and exits");
    // A value given twice (the config file, then the command line): the last one counts.
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_.get_formatter()->column_width(kNameColumn);
}

void ProgramOptions::Parse_Args(const std::vector<std::string>& args) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app_.parse(reversed);
}

std::optional<int> ProgramOptions::Parse(const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err) {
    args_ = args;
    try {
        Parse_Args(args_);
    } catch (const CLI::CallForHelp&) {
        for (CLI::Option* option : app_.get_options()) {
            // The descriptions start after the name column, which leaves 110 - 34 - 2 = 74
            // characters a line.
            option->description(Wrap(option->get_description(), kHelpWidth - kNameColumn - 2));
        }
        app_.footer(Wrap(app_.get_footer(), kHelpWidth));
        out << app_.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << app_.version() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << program_ << ": " << e.what() << "\nRun " << program_ << " --help for the options.\n";
        return 2;
    }
    // Records only what the command line named, before any config value is parsed; later parses
    // must not add to it.
    given_.clear();
    for (const CLI::Option* option : app_.get_options()) {
        if (option->count() > 0) {
            given_.insert(option->get_single_name());
        }
    }
    return std::nullopt;
}

std::vector<std::string> ProgramOptions::Apply_Config(const ConfigFile& file,
                                                      const std::map<std::string, std::string>& keys,
                                                      const std::set<std::string>& others) {
    std::vector<std::string> warnings;
    for (const auto& entry : file.Entries()) {
        const auto key = keys.find(entry.key);
        if (key == keys.end()) {
            if (others.count(entry.key) == 0) {
                warnings.push_back(file.Where(entry) + ": unknown key \"" + entry.key + "\", ignored");
            }
            continue;
        }
        // The command line wins over the file, so the entry's value is not even parsed.
        if (Given(key->second)) {
            continue;
        }
        try {
            // Each entry is parsed alone, so an error can name its line. The "--name=value" form
            // keeps the value in one argument even if it has spaces or starts with a dash.
            Parse_Args({"--" + key->second + "=" + entry.value});
        } catch (const CLI::ParseError& e) {
            throw std::invalid_argument(file.Where(entry) + ": " + entry.key + ": " + e.what());
        }
    }
    try {
        // CLI11 clears the earlier results at each new parse, so the command line goes last to
        // bring its own back.
        Parse_Args(args_);
    } catch (const CLI::ParseError& e) {
        throw std::invalid_argument(e.what()); // the same line passed before the file was read
    }
    return warnings;
}

} // namespace program
