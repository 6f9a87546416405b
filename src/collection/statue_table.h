// The statue table (content/statues.json) and the generator that turns each
// statue's compact description into the small blocks it is built of.
//
// A statue is described on a grid of cubic cells: each body part is a list of
// shapes (boxes, ellipsoids, capsules between two points, upright cylinders
// and cones), each
// in a colour, some mirrored across the figure's centre line, some that only
// paint cells already filled or carve them away. The generator fills the
// grid part by part in the listed order (a cell belongs to the first part
// that fills it) and keeps only the cells on the figure's skin: the inside of
// a finished statue is never seen, and a few hundred blocks read as a solid
// figure. +z is the figure's front; the display turns it 180 degrees so the
// front faces the camera.
//
// The loader checks every member and reports "content/statues.json: PATH:
// REASON". A statue that does not validate ends the row there: ids must
// count 1, 2, 3 … along the row (the unlock counter relies on it), so the
// statues after a broken one are left out rather than renumbered.
#pragma once

#include <string>
#include <vector>

#include "core/content_report.h"
#include "platform/math.h"

namespace cf {

struct StatueBlock {
  Vec3 position;  // centre, in the statue model's space (y = 0 on the plinth)
  Color color;
};

struct StatueBodyPart {
  std::string name;
  std::vector<StatueBlock> blocks;  // in child order: by layer, then depth, then across
};

struct StatueDef {
  int idStatue = 0;
  std::string name;
  int maxProgress = 1;
  float zoomCam = 60.0f;
  float camY = 2.9f;
  float blockStartY = 3.0f;
  float blockSize = 0.15f;
  std::vector<StatueBodyPart> bodyParts;

  std::size_t blockCount() const;
  float height() const;  // top of the highest block
};

struct StatueTable {
  std::vector<StatueDef> statues;
};

// A grid this big is plenty for any figure; a description past it is a typo
// that would otherwise allocate without bound.
inline constexpr int kStatueGridLimit = 64;
inline constexpr std::size_t kStatueBlockLimit = 2000;
inline constexpr std::size_t kStatueRowLimit = 64;
inline constexpr std::size_t kBodyPartLimit = 64;
inline constexpr std::size_t kShapeLimit = 256;

StatueTable LoadStatueTable(const std::string& path, ContentReport& report);
// The same from a parsed document (tests build small ones in place).
StatueTable ReadStatueTable(const Json& doc, ContentReport& report);
// The game's table, loaded once from the content folder.
const StatueTable& GameStatueTable();

}  // namespace cf
