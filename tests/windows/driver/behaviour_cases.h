// What Belvane does for each way of ending its dialog: the questions it asks and the program it starts.
#pragma once

void CheckBehaviourCases();
