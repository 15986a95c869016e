#pragma once

#include "host/sources/AnalogInput.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The sound card's live input through SDL audio capture, mixed to mono. Each conversion returns
// the level captured last. A device lost during the run leaves the input at the zero level, with
// a notice. `device` empty: the default capture device. `opened` names the device opened, where
// the system says (empty when it does not).
std::unique_ptr<AnalogInput> openAudioCapture(const std::string& device, std::ostream* notices,
                                              std::string& opened, std::string& error);

// The names of the capture devices, monitors of output devices among them, or nothing with the
// reason in `error`.
bool listCaptureDevices(std::vector<std::string>& names, std::string& error);
