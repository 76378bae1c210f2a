#pragma once

// The die's built-in meshes, generated at build time: non-indexed triangles, three floats
// per position and per normal. R1 is the body, R2 the pips.
extern const int kDiceR1NumVerts;
extern const float kDiceR1Verts[];
extern const float kDiceR1Normals[];
extern const int kDiceR2NumVerts;
extern const float kDiceR2Verts[];
extern const float kDiceR2Normals[];
