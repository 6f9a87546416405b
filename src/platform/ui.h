// The UI system, in one include: a retained tree of rect transforms on a
// 1080 x 1920 reference canvas, canvases and canvas groups, images and text,
// the interactive widgets, touch routing and the screen builder.
//
//   ui_rect.h     rect transforms, canvas fit ("expand"), space conversions
//   ui_canvas.h   canvases, canvas groups, graphics and images
//   ui_text.h     text, colour markup, line layout
//   ui_sprites.h  the generated sprite atlas
//   ui_input.h    the UI system: layout pass, draw order, touch routing
//   ui_widgets.h  buttons, toggles, sliders, scroll lists, number input
//   ui_builder.h  one-call-per-element screen building
//   ui_tween.h    fades, colours, fills, positions and counting text
//   font.h        the font shared with the renderer
#pragma once

#include "platform/font.h"
#include "platform/ui_builder.h"
#include "platform/ui_canvas.h"
#include "platform/ui_input.h"
#include "platform/ui_rect.h"
#include "platform/ui_sprites.h"
#include "platform/ui_text.h"
#include "platform/ui_tween.h"
#include "platform/ui_widgets.h"
