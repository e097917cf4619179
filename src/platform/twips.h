#pragma once

// Sizes and positions given in twips are drawn at 15 twips to the pixel.
inline constexpr int TwipsPerPixel = 15;
