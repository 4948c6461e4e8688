// The screen-effect pictures (Textures/ScreenEffect/*). The screen-effect layer shows a picture at
// its pixel size, centred, and may shake the camera by up to 5 units or bounce the picture, so the
// pictures are 760 by 1600: they cover the tallest screen (720 by 1560 units) with a margin.
//   fx_white, fx_black  plain fills for fades
//   fx_vignette         dark edges over a clear centre
//   fx_flash            a white burst: opaque white in the middle, warm light towards the edges
#include "ArtScenes.h"

namespace Quillmoth::Art {

void MakeScreenEffects(Output& out) {
    constexpr int kW = 760, kH = 1600;
    out.Save("Textures/ScreenEffect/fx_white", Image(kW, kH, Hex("#ffffff")));
    out.Save("Textures/ScreenEffect/fx_black", Image(kW, kH, Hex("#000000")));
    {
        Image img(kW, kH);
        img.FillAll([](float x, float y) {
            // Elliptical fall-off matched to the 720 by 1280 picture area inside the margin.
            const float dx = (x - kW * 0.5f) / 420.0f, dy = (y - kH * 0.5f) / 760.0f;
            const float r = dx * dx + dy * dy;
            return Col{0.04f, 0.02f, 0.07f, Smoothstep(0.45f, 1.25f, r) * 0.92f};
        });
        out.Save("Textures/ScreenEffect/fx_vignette", img);
    }
    {
        Image img(kW, kH, Hex("#fff2d0"));
        img.FillAll(Radial({kW * 0.5f, kH * 0.5f}, 560, 900,
                           {{0.0f, Hex("#ffffff")}, {0.45f, Hex("#fffaf0")}, {1.0f, Hex("#ffe6b0")}}));
        out.Save("Textures/ScreenEffect/fx_flash", img);
    }
}

}  // namespace Quillmoth::Art
