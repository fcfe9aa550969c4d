// Module Misc: text output on a library surface through a borrowed device
// context, and the demo's overlay stage DrawOverlay.
// Called by the frame loop, once per frame.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <string>

namespace Misc {

// Module state; 0 at start. Visible for tests.
extern intptr_t TextDC;
extern int32_t TextSurface;
extern intptr_t TextFont;
extern intptr_t PrevFont;

void BeginText(int32_t surface);
// `face` holds the face's position in FaceNames as decimal text.
void SelectTextFont(const std::string& face, int32_t height, int32_t width, int32_t weight,
                    int32_t italic, int32_t underline, int32_t strike_out);
void SetTextColors(int32_t text_color, int32_t back_color, int16_t transparent);
void PrintText(const std::string& utf8, int32_t x, int32_t y);
void EndText();

}  // namespace Misc

// The overlay stage: the read-out and the two help lines on surface 0.
void DrawOverlay(const std::string& fps_text);
