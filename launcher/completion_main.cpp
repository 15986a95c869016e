// varn_completion: prints varn's completion script for a shell, made from its option table.
#include "launcher/ShellCompletion.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    const std::string_view shell = argc == 2 ? argv[1] : "";
    if (shell != "bash" && shell != "zsh") {
        std::cerr << "usage: varn_completion bash|zsh\n";
        return 2;
    }
    std::string error;
    const auto options = varnCompletedOptions(error);
    if (options.empty()) {
        std::cerr << "varn_completion: " << error << '\n';
        return 1;
    }
    std::cout << (shell == "bash" ? bashCompletionScript(options) : zshCompletionScript(options));
    return std::cout.flush() ? 0 : 1;
}
