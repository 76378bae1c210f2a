#pragma once

#include "tools/imagegen/Manifest.h"
#include "tools/imagegen/Template.h"

namespace pf::imagegen {

// The variables one image's template sees: the theme palette, then the
// image's own words from the list, then what follows from them:
//   w, h                  the image's size in points
//   seat.KEY              palette "seatN.KEY" for the image's seat=N
//   pip.tl ... pip.br     "1" for the pips a die face of value=N shows
//                         (tl tr ml c mr bl br)
Variables imageVariables(const ManifestEntry& entry, const Variables& palette);

// "dice.1.png" -> "dice.1@2x.png"
std::string scaledFileName(const std::string& name, int scale);

} // namespace pf::imagegen
