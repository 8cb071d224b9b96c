// The game's imports (host.h), linked into the worker's module as a
// JavaScript library. Each passes its call on to the host object the worker
// hands the module (worker.js), which owns the page's messages and the
// browser's storage.
mergeInto(LibraryManager.library, {
  flipside_wait: function (timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['host'].wait(timeoutMs, wakeUp);
    });
  },
  flipside_halt: function (why) {
    var text = UTF8ToString(why);
    return Asyncify.handleSleep(function () {
      Module['host'].halt(text);  // never woken
    });
  },
  flipside_exit: function (code) {
    Module['host'].exit(code);
  },
  flipside_event: function (into) {
    var e = Module['host'].nextEvent();
    if (!e) return 0;
    for (var i = 0; i < 4; i++) HEAP32[(into >> 2) + i] = e[i] | 0;
    return 1;
  },
  flipside_out: function (bytes, n) {
    Module['host'].out(HEAPU8.slice(bytes, bytes + n));
  },
  flipside_model: function (cells, n) {
    Module['host'].model(HEAPU32.slice(cells >> 2, (cells >> 2) + n));
  },
  flipside_file_create: function (path) {
    return Module['host'].files.create(UTF8ToString(path));
  },
  flipside_file_append: function (file, bytes, n) {
    return Module['host'].files.append(file, HEAPU8.subarray(bytes, bytes + n)) ? 1 : 0;
  },
  flipside_file_flush: function (file) {
    Module['host'].files.flush(file);
  },
  flipside_file_close: function (file) {
    Module['host'].files.close(file);
  },
  flipside_file_rename: function (from, to) {
    return Module['host'].files.rename(UTF8ToString(from), UTF8ToString(to)) ? 1 : 0;
  },
  flipside_file_remove: function (path) {
    Module['host'].files.remove(UTF8ToString(path));
  },
  flipside_file_list__deps: ['malloc'],
  flipside_file_list: function (dir) {
    var names = Module['host'].files.list(UTF8ToString(dir));
    var text = names.map(function (n) { return n + '\n'; }).join('');
    var size = lengthBytesUTF8(text) + 1;
    var into = _malloc(size);
    if (into) stringToUTF8(text, into, size);
    return into;
  },
  flipside_file_size: function (path) {
    var bytes = Module['host'].files.get(UTF8ToString(path));
    return bytes ? bytes.length : -1;
  },
  flipside_file_read: function (path, into, max) {
    var bytes = Module['host'].files.get(UTF8ToString(path));
    if (!bytes) return 0;
    var n = Math.min(bytes.length, max);
    HEAPU8.set(bytes.subarray(0, n), into);
    return n;
  },
});
