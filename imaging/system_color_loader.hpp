#pragma once
// Loads a bitmap file with its light-grey shades mapped onto the 3D system colours, or with the
// colour of its top-left pixel made the window background colour, and hands it over as a
// picture object made through the clipboard (the clipboard's previous content is lost; it is
// left holding an empty text).

#include <string>

#include "frame/ref.hpp"
#include "imaging/picture_object.hpp"

namespace zorbel::imaging {

enum class ColorMapping { Map3DColors, TopLeftTransparent };

struct SystemColorLoad {
    Ref<PictureObject> picture;  // null on failure
    std::string failure;         // the reason when it failed
};

SystemColorLoad loadWithSystemColors(const std::string& file, ColorMapping mapping);

// The mapping on a loaded bitmap, in place: on the colour table of an indexed bitmap, on the
// pixels of a true-colour one.
void mapBitmapColors(gdi::HBITMAP bitmap, ColorMapping mapping);

}  // namespace zorbel::imaging
