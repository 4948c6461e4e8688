// Checked as a file of src/presentation/ by the layer_rule_finds_back_edge test: the presentation
// layer may not know the story, which sits above it, so the include check must refuse this file.
#include "story/StoryManager.h"
