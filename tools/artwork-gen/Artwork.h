#pragma once
// The generated picture tables (built from tools/artwork-gen at build time). Each call
// registers its table with the toolkit's resources; calling again changes nothing.

namespace artwork
{

// The editor's pictures (ids of ArtworkTable.h's kProductArtwork); library zvb_artwork.
void RegisterProductArtwork();
// Pictures for tests (kTestArtwork and the broken id); library zvb_test_artwork.
void RegisterTestArtwork();

} // namespace artwork
