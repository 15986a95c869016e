#pragma once

#include <string>
#include <vector>

// What an option's value is, for completing it in a shell.
enum class CompletedValue : uint8_t {
    None,   // a flag: no value
    Text,   // free text: an address, a number, a script
    Choice, // one of a few words
    Input,  // an --input: a kind's word, and a path after file: and raw:
    File,   // the name of a file to write
};

// One of varn's options as its completion offers it.
struct CompletedOption {
    std::vector<std::string> names; // "-h", "--help"
    std::string help;               // the help's first words
    CompletedValue value = CompletedValue::None;
    std::vector<std::string> words;        // a Choice's words; an Input's kinds, "sine:", "noise"
    std::vector<std::string> pathPrefixes; // an Input's kinds that take a path: "file:", "raw:"
};

// varn's options as its command line describes them, each with what its value is. Empty, with
// the reason in `error`, when an option takes a value this does not know how to complete, or
// names one that varn no longer has: the completion is then not made rather than made wrong.
std::vector<CompletedOption> varnCompletedOptions(std::string& error);

// The completion scripts for varn: bash's, for bash-completion's completions folder, and zsh's
// _varn, for a folder on zsh's fpath.
std::string bashCompletionScript(const std::vector<CompletedOption>& options);
std::string zshCompletionScript(const std::vector<CompletedOption>& options);
