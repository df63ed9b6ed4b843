// A program that draws a little and ends: "draw" leaves it on the screen,
// "restore" puts the screen found at start back first.
#include <string_view>

#include "platform/screen.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv);
  dos::Screen& screen = dos::TheScreen();
  dos::SavedRegion found = screen.SaveWhole();
  screen.WriteText(1, 3, "drawn   ", 0x07);
  screen.WriteText(3, 1, "last", 0x4F);
  if (argc > 1 && std::string_view(argv[1]) == "restore") screen.Restore(found);
  dos::ExitProgram(0);
}
