#include "story/StoryManager.h"
