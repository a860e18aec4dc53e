#pragma once
// "kolbrane7-cli demo [--overwrite] FILE": writes a short demonstration source as FILE and its
// list file FILE.txt, to try the window and the commands on.

namespace k7 {

int DemoCommand(int argc, char** argv);

}  // namespace k7
