#pragma once
// Versions of pictures (images and metafiles): a picture takes a number no
// picture state has had before at every change, and pictures derived from
// it for speed are kept under that number, since a rebuilt picture can come
// back at the address, even with the block, of the one it replaced.

#include <cstdint>

uint64_t NewPictureVersion();
