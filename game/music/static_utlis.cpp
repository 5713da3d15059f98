/*
 * Copies the bytes into a string and starts an asynchronous atomic file write, passing the
 * callback on.
 */
#include "game/music/static_utlis.h"

#include "engine/storage/background_worker.h"

void StaticUtlis::WriteByteToFile(const std::string& fileName, std::vector<uint8_t> bytes, std::function<void(bool)> done) {
  lb::WriteFileAtomicAsync(fileName, std::string(bytes.begin(), bytes.end()), std::move(done));
}
