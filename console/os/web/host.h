// The page's side of the browser platform, as the game's worker offers it
// (host.js, linked in as a JavaScript library): the wait between frames, the
// key events the page posts, the bytes for the web terminal, and the kept
// files, which live in the browser's storage.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Waits until `timeout_ms` have passed (negative: no limit) or an event has
// come from the page; returns at once when one is waiting. Under Asyncify
// the worker's event loop runs meanwhile.
void flipside_wait(int timeout_ms);
// Never returns: the run is over (quit from the page); the worker stays
// until the page ends it, once the storage has taken the last bytes.
void flipside_halt(const char* why);

// The program is over with exit status `code`: the page hears of it once
// the storage has taken the last bytes.
void flipside_exit(int code);

// The next event from the page into `event` (four ints: kind, then its
// values); 0 when none is waiting.
int flipside_event(int* event);
// Bytes for the web terminal.
void flipside_out(const char* bytes, size_t n);
// The screen last presented, for the page's tests: a word per cell, row by
// row: the glyph (bits 0-20), the colour attribute (21-28), the glyph's
// two-column flag (29) and the flag of a two-column glyph's right half (30).
void flipside_model(const uint32_t* cells, size_t n);

// Files by path, in the worker's copy of the browser's storage. A file is
// written through a handle from flipside_file_create (-1: it exists,
// -2: it cannot be made).
int flipside_file_create(const char* path);
int flipside_file_append(int file, const char* bytes, size_t n);  // 1 done
void flipside_file_flush(int file);  // into the browser's storage
void flipside_file_close(int file);
int flipside_file_rename(const char* from, const char* to);  // 1 done; never replaces
void flipside_file_remove(const char* path);
// The names in `dir`, each ended by '\n', as a string the caller frees.
char* flipside_file_list(const char* dir);
// A file's size, or -1 when there is none.
int flipside_file_size(const char* path);
// Copies up to `max` bytes of the file to `into`; returns how many.
int flipside_file_read(const char* path, char* into, size_t max);
}

namespace con::web {

// What flipside_event reports, in its first int.
enum EventKind : int {
  kArrowDown = 1,  // [1] the arrow (Key), [2] 1 for the browser's autorepeat
  kArrowUp = 2,    // [1] the arrow
  kTyped = 3,      // [1] one byte of the UTF-8 the page typed
  kBlur = 4,       // the page lost the keyboard
  kQuit = 5,       // the player ended the run from the page
  kModel = 6,      // the page's tests ask for the screen (flipside_model)
};

}  // namespace con::web
