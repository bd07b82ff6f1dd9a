// Never compiled: the includes a console file must not have, for the test
// that the layer check rejects each of them.
#include <SDL2/SDL.h>
#include <curses.h>
#include <unistd.h>
#include "runner/options.h"
#include "board/board.h"
#include "screen.h"
#include <string>
#include <nlohmann/json.hpp>
#include "console/screen.h"
