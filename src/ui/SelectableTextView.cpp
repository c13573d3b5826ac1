#include "SelectableTextView.h"
