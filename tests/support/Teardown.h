#pragma once

// The end of a test that worked with the business services.
namespace Teardown {

// True when no wait cursor was left up; takes any that were down, so the next test starts clean.
bool noWaitCursorLeft();

// Clears and deletes the settings store the test opened.
void closeSettings();

} // namespace Teardown
