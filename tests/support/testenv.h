// Common set-up of every test program: a private settings folder and temporary folder, so
// that tests never touch the user's files, and the English interface unless a test asks.
#pragma once

void PrepareTestEnvironment();
