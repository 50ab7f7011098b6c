#pragma once

class QCoreApplication;

// Makes Qt's own texts (OK, Igen, Nem, …) Hungarian, like the rest of the program.
void installQtHungarian(QCoreApplication& app);
