#include "launcher/usage.h"

#include "launcher/command_line.h"
#include "platform/screen.h"
#include "platform/startup.h"

namespace qel {

void CheckUsage(const std::vector<std::string>& params) {
  dos::Screen& screen = dos::TheScreen();
  if (params.empty()) {
    screen.WriteText(19, 1, "Format : QEL [productname] {/QELFIRSTTIME} {param} {param}..{param}",
                     0x0F);
    screen.WriteText(21, 1, "         /QELFIRSTTIME means that the product-archive is new       ",
                     0x0F);
    screen.SetCursor(22, 1);
    dos::ExitProgram(255);
  }
  if (AsksForHelp(params)) {
    screen.WriteText(1, 6, "Format : QEL [productname] {param} {param}..{param}", 0x0F);
    screen.SetCursor(8, 1);
    dos::ExitProgram(255);
  }
}

}  // namespace qel
