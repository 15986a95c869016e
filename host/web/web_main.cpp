// The chart recorder in a web page: the module on its emulated PC, with the page as its screen,
// keyboard and sound card's input.
#include "host/web/WebRun.h"

int main() {
    runPage();
}
