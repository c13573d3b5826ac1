#include "DropZoneView.h"
