#pragma once
// How packaged and downloaded bytes become clips and textures for the catalogue. Installed
// once by every loader; installing again changes nothing.
namespace MusicAssetDecoders {
void Install();
}
