#pragma once

class QAbstractScrollArea;

// Lets a scroll area follow a finger (or a held mouse button) with a phone's momentum and
// its bounce at both ends. A press that does not move still reaches the rows as a tap.
void enableDragScrolling(QAbstractScrollArea* area);
