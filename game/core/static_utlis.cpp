/*
 * Offers a near-zero test for floats and a byte write that is handed to the engine's asynchronous
 * atomic file writer.
 */
#include "game/core/static_utlis.h"

#include <cmath>

#include "engine/storage/background_worker.h"

bool StaticUtlis::FloatIsZero(float num) { return std::fabs(num) < 0.001f; }

void StaticUtlis::WriteByteToFile(const std::string& fileName, std::vector<uint8_t> bytes, std::function<void(bool)> done) {
  lb::WriteFileAtomicAsync(fileName, std::string(bytes.begin(), bytes.end()), std::move(done));
}
