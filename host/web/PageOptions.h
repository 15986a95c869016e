#pragma once

#include "host/options/MachineOptions.h"

#include <optional>
#include <string>
#include <string_view>

// The run a page's address asks for.
struct PagePlan {
    std::string commandTail; // the module's command line, as varn writes it
    MachineOptions options;
};

// Reads the query of the page's address ("?input=sine:1&rate=200&range=+1"): varn's options,
// named without their dashes, with varn's meanings, defaults and errors. Names and values are
// percent-decoded; "+" stays a plus sign, so that range=+1 means +1. Options that name files or
// a front end (screenshot, record, roll and how it is written, video) and inputs that read paths
// or name a device are the page's own controls' business and are refused. Nothing, with the reason
// in `error`, when the query does not make a run.
std::optional<PagePlan> planPageRun(std::string_view query, std::string& error);
