#pragma once

// Answers the program's prompts from a file instead of showing them, for tests that run the real
// programs: when KELVARIN_PROMPT_SCRIPT names a file, each of its lines answers one prompt, in order:
//
//     kind|title|answer
//
// kind is a Prompt::kindName ("critical", "question", "dialog", ...); a title of "*" matches any.
// The answer of a message box is the text of the button to press (empty: the default button); of a
// text or file prompt the text given ("<cancel>" cancels); of a dialog a list of
// objectName=value pairs separated by "," that are set into the dialog's line edits before it is
// accepted ("<reject>" rejects it). A line "quit" ends the program's event loop once it runs.
// Every prompt is written to the file KELVARIN_PROMPT_LOG, if set, as "kind|title|text" with
// newlines written as "\n". A prompt the script does not expect is logged as "UNEXPECTED|..." and
// ends the program with status 97, so a test never waits on a window.
namespace PromptScript {

// Installs the script named by the environment; false when none is named.
bool installFromEnvironment();

} // namespace PromptScript
