#pragma once
// How packaged and downloaded bytes become clips and textures for the catalogue. Every loader
// installs them; installing again replaces them with the same.
namespace MusicAssetDecoders {
void Install();
}
