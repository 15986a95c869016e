/*
 * Sorts varn's options by the kind of value each takes, then writes the result out as a completion
 * script. varnCompletedOptions runs first: it fills a command-line parser from
 * describeLauncherOptions and turns its options into entries, or gives up with an error. The bash
 * and zsh functions each take that list, build the text that depends on the options, and set it
 * into a fixed script through filled. No state is kept between calls. The two name lists below
 * have to agree with the parser's options in both directions, which varnCompletedOptions checks.
 */
#include "launcher/ShellCompletion.h"

#include "host/options/InputSetting.h"
#include "host/options/MachineOptions.h"
#include "launcher/LauncherOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The options whose value is not one of a few words nor an input: whatever is typed, or the
// name of a file a run writes. Every option that takes a value is one of these or has words;
// a new one stops the completion from being made until it is placed here.
constexpr std::array<std::string_view, 16> textOptions{
    "--port",        "--range",        "--tail",    "--card",     "--rate",    "--samples",
    "--keys",        "--roll-row",     "--marks",   "--duration", "--segment", "--station",
    "--pages-every", "--pages-format", "--on-page", "--publish"};
// The size is written out: one too small does not compile, and one too large leaves empty names at
// the end, which varnCompletedOptions then reports as no option of varn.
constexpr std::array<std::string_view, 7> fileOptions{
    "--record",    "--record-dir",          "--roll",      "--screenshot",
    "--pages-dir", "--publish-credentials", "--publish-ca"};

bool among(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The help's first words, up to its first aside: "front end", "samples per second".
std::string firstWords(const std::string& help) {
    size_t end = help.size();
    // An aside that is missing gives npos, the largest size_t, so min keeps the earliest aside
    // found, or the whole length.
    for (const char* aside : {"; ", " [", " ("})
        end = std::min(end, help.find(aside));
    std::string words = help.substr(0, end);
    constexpr size_t most = 60;
    // The cut falls on the last space at or before position 60: with spaces at 55 and 62, 55
    // characters stay before the dots. Without a space that early, rfind gives npos and the whole
    // text stays, dots added.
    if (words.size() > most) words = words.substr(0, words.rfind(' ', most)) + "...";
    return words;
}

// A word is offered with its colon when more must follow it, and bare when it can stand alone. A
// kind with an optional device gets both forms; a path kind is also entered in pathPrefixes, from
// which the scripts know where to complete file names.
void addInputWords(CompletedOption& option) {
    for (const InputWord& input : inputWords()) {
        const std::string word(input.word);
        switch (input.argument) {
        case InputArgument::None:
        case InputArgument::OptionalNumbers: option.words.push_back(word); break;
        case InputArgument::OptionalDevice:
            option.words.push_back(word);
            option.words.push_back(word + ":");
            break;
        case InputArgument::Path:
            option.words.push_back(word + ":");
            option.pathPrefixes.push_back(word + ":");
            break;
        case InputArgument::Numbers: option.words.push_back(word + ":"); break;
        case InputArgument::Broker: option.words.push_back(word + "://"); break;
        }
    }
}

// In single quotes, for either shell.
std::string quoted(const std::string& text) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string joined(const std::vector<std::string>& words, const char* separator = " ") {
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : separator) + word;
    return out;
}

// A script's text with each @NAME@ of it replaced.
std::string filled(std::string text,
                   std::initializer_list<std::pair<std::string_view, std::string>> values) {
    // The search goes on behind the inserted value, so a value holding its own marker is not
    // replaced again. Markers are taken in the order given: a later one would still be replaced
    // inside an earlier value.
    for (const auto& [name, value] : values)
        for (size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
            text.replace(at, name.size(), value);
    return text;
}

} // namespace

std::vector<CompletedOption> varnCompletedOptions(std::string& error) {
    CLI::App app;
    describeLauncherOptions(app);
    std::vector<CompletedOption> completed;
    std::vector<std::string> seen;
    for (const CLI::Option* option : app.get_options()) {
        CompletedOption entry;
        for (const std::string& name : option->get_snames())
            entry.names.push_back("-" + name);
        for (const std::string& name : option->get_lnames())
            entry.names.push_back("--" + name);
        entry.help = firstWords(option->get_description());
        // Long names were added after short ones, so this is the long name where there is one:
        // --help for -h and --help. The lists above and the choices are looked up by it, so they
        // have to use that same spelling.
        const std::string name = entry.names.back();
        seen.push_back(name);
        const auto choices = machineOptionChoices(name);
        // A maximum of zero expected values marks a flag. It is tested first, so a flag needs no
        // place in either list; an option with fixed choices needs none either.
        if (option->get_expected_max() == 0) {
            entry.value = CompletedValue::None;
        } else if (!choices.empty()) {
            entry.value = CompletedValue::Choice;
            entry.words.assign(choices.begin(), choices.end());
        } else if (name == "--input") {
            entry.value = CompletedValue::Input;
            addInputWords(entry);
        } else if (among(name, fileOptions)) {
            entry.value = CompletedValue::File;
        } else if (among(name, textOptions)) {
            entry.value = CompletedValue::Text;
        } else {
            // The entries made so far are dropped, as callers know a failure by the empty list.
            error = name + " takes a value that the shell completion does not know";
            return {};
        }
        completed.push_back(std::move(entry));
    }
    // The other direction: a listed name that the parser no longer has. This can run only after
    // the loop, when seen is complete.
    for (const std::span<const std::string_view> names :
         {std::span<const std::string_view>(textOptions),
          std::span<const std::string_view>(fileOptions)})
        for (const std::string_view name : names)
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
                error = std::string(name) + " is not an option of varn";
                return {};
            }
    return completed;
}

std::string bashCompletionScript(const std::vector<CompletedOption>& options) {
    std::string valueCases;
    std::vector<std::string> allNames, textNames, fileNames;
    const CompletedOption* input = nullptr;
    for (const CompletedOption& option : options) {
        allNames.insert(allNames.end(), option.names.begin(), option.names.end());
        // The names become one case pattern, such as "-h | --help)".
        const std::string names = "    " + joined(option.names, " | ") + ")\n";
        if (option.value == CompletedValue::Choice)
            valueCases += names + "        COMPREPLY=($(compgen -W " +
                          quoted(joined(option.words)) +
                          " -- \"$cur\"))\n        return\n        ;;\n";
        if (option.value == CompletedValue::Input)
            valueCases += names + "        _varn_input\n        return\n        ;;\n";
        // Points into the caller's list, which outlives this call; stays null when there is no
        // input option.
        if (option.value == CompletedValue::Input) input = &option;
        // Flags and choices also select textNames here, but the next condition keeps them from
        // being added.
        auto& kept = option.value == CompletedValue::File ? fileNames : textNames;
        if (option.value == CompletedValue::File || option.value == CompletedValue::Text)
            kept.insert(kept.end(), option.names.begin(), option.names.end());
    }
    // A case branch without a pattern is a syntax error in bash, so an empty list must leave the
    // branch out.
    if (!fileNames.empty())
        valueCases +=
            "    " + joined(fileNames, " | ") + ")\n        _filedir\n        return\n        ;;\n";
    // This branch offers nothing, yet it is needed: without it the script would go on and offer
    // option names where a value belongs.
    if (!textNames.empty())
        valueCases += "    " + joined(textNames, " | ") + ")\n        return\n        ;;\n";
    std::string pathCases;
    // The star stays outside the quotes so that it still matches anything: 'file:'* takes
    // file:take1.
    for (const std::string& prefix : input ? input->pathPrefixes : std::vector<std::string>{})
        pathCases += (pathCases.empty() ? "" : " | ") + quoted(prefix) + "*";
    // With "-n :" the colon stays part of the current word, so the kinds can be matched whole;
    // __ltrim_colon_completions then cuts the part before the colon from the answers, since
    // readline breaks words there. "-s" splits --name=value, and $split stops option names from
    // being offered after such a value.
    return filled(R"(# bash completion for varn, made from its option table by the build  -*- sh -*-

# An input: a kind's word, the colon kept in it; after a kind that takes a path, a file's name.
_varn_input() {
    case $cur in
    @PATH_CASES@)
        local prefix=${cur%%:*}: path
        COMPREPLY=()
        while IFS= read -r path; do
            [[ -d $path ]] && path+=/
            COMPREPLY+=("$prefix$path")
        done < <(compgen -f -- "${cur#*:}")
        ;;
    *)
        COMPREPLY=($(compgen -W @INPUT_WORDS@ -- "$cur"))
        ;;
    esac
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *[:/] ]] && compopt -o nospace
    __ltrim_colon_completions "$cur"
}

_varn() {
    local cur prev words cword split
    _init_completion -s -n : || return
    case $prev in
@VALUE_CASES@    esac
    $split && return
    COMPREPLY=($(compgen -W @OPTIONS@ -- "$cur"))
} &&
    complete -F _varn varn
)",
                  {{"@PATH_CASES@", pathCases.empty() ? "''" : pathCases},
                   {"@INPUT_WORDS@", quoted(input ? joined(input->words) : "")},
                   {"@VALUE_CASES@", valueCases},
                   {"@OPTIONS@", quoted(joined(allNames))}});
}

std::string zshCompletionScript(const std::vector<CompletedOption>& options) {
    std::string arguments;
    const CompletedOption* input = nullptr;
    for (const CompletedOption& option : options) {
        if (option.value == CompletedValue::Input) input = &option;
        std::string help;
        // Brackets enclose the help in an _arguments specification, so those within it, and
        // backslashes, are escaped.
        for (const char c : option.help)
            help += (c == '[' || c == ']' || c == '\\' ? "\\" : "") + std::string(1, c);
        std::string action;
        switch (option.value) {
        case CompletedValue::None: break;
        // The blank after the second colon is the action: zsh shows the message but has nothing to
        // complete.
        case CompletedValue::Text: action = ":value: "; break;
        case CompletedValue::Choice:
            // Dropping two characters removes the leading dashes, so an option with choices needs
            // its long name last.
            action = ":" + option.names.back().substr(2) + ":(" + joined(option.words) + ")";
            break;
        case CompletedValue::Input: action = ":input:_varn_input"; break;
        case CompletedValue::File: action = ":file:_files"; break;
        }
        // Help and version end varn at once: nothing else goes with them.
        const bool alone = option.names.back() == "--help" || option.names.back() == "--version";
        // Each name gets its own specification. The "=" lets the value stand in the next word or
        // after an equals sign.
        for (const std::string& name : option.names)
            arguments += " \\\n    " + quoted((alone ? "(- *)" : "") + name +
                                              (option.value == CompletedValue::None ? "" : "=") +
                                              "[" + help + "]" + action);
    }
    std::vector<std::string> open, whole, pathKinds;
    // Words ending in a colon are kept apart because the script adds them without a space behind,
    // so that typing goes on at once.
    for (const std::string& word : input ? input->words : std::vector<std::string>{})
        (word.back() == ':' ? open : whole).push_back(quoted(word));
    // The colon comes off because the script's pattern has it once behind the group: file: and
    // raw: give (file|raw):.
    for (const std::string& prefix : input ? input->pathPrefixes : std::vector<std::string>{})
        pathKinds.push_back(prefix.substr(0, prefix.size() - 1));
    // The text starts right at the parenthesis because zsh looks for #compdef in the first line.
    return filled(R"(#compdef varn
# zsh completion for varn, made from its option table by the build

# An input: a kind's word, no space after its colon; after a kind that takes a path, a file's name.
_varn_input() {
    if compset -P '(@PATH_KINDS@):'; then
        _files
    else
        compadd -S '' -- @OPEN_WORDS@
        compadd -- @WHOLE_WORDS@
    fi
}

_arguments@ARGUMENTS@
)",
                  {{"@PATH_KINDS@", joined(pathKinds, "|")},
                   {"@OPEN_WORDS@", joined(open)},
                   {"@WHOLE_WORDS@", joined(whole)},
                   {"@ARGUMENTS@", arguments}});
}
