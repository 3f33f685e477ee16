/*
 * Lets the player pick a file in the browser and passes it to the game by polling. Choose opens
 * the picker and returns at once; the page's callbacks later leave one answer in
 * Module.zimblyChosenFile. TakeChosen reads its state, turns it into a file or a translatable
 * failure, and clears it, so each answer is reported once.
 */
#include "platform/web/WebFileChooser.h"

#include "engine/Languages.h"

#include <emscripten.h>

#include <string>

// What the page holds for the game: nothing yet (0), a file read (1), no file chosen (2), a file
// too long (3), a file the browser could not read (4). A newer picker replaces an older one's answer.
EM_JS(void, ZimblyChooseFile, (const char* extension, int maxBytes), {
    var serial = (Module.zimblyChooserSerial || 0) + 1;
    Module.zimblyChooserSerial = serial;
    Module.zimblyChosenFile = null;
    var answer = function(value) {
        // Each call raises the serial, so a slow read begun by picker 1 is dropped once picker 2
        // has opened.
        if (Module.zimblyChooserSerial === serial) Module.zimblyChosenFile = value;
    };
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = UTF8ToString(extension);
    input.style.display = 'none';
    input.addEventListener('change', function() {
        var file = input.files && input.files[0];
        input.remove();
        if (!file) { answer({state: 2}); return; }
        // Checked before reading, so an oversized file is never loaded into memory; a file of
        // exactly maxBytes passes.
        if (file.size > maxBytes) { answer({state: 3}); return; }
        file.arrayBuffer().then(function(buffer) {
            // The name is encoded to UTF-8 here so that its length counts bytes, as the game's
            // buffer needs: "é" counts as 2.
            answer({state: 1, name: new TextEncoder().encode(file.name), bytes: new Uint8Array(buffer)});
        }, function() { answer({state: 4}); });
    });
    input.addEventListener('cancel', function() { input.remove(); answer({state: 2}); });
    document.body.appendChild(input);
    input.click();
});

EM_JS(int, ZimblyChosenFileState, (), { return Module.zimblyChosenFile ? Module.zimblyChosenFile.state : 0; });
// Valid only in state 1, like the name size and the take below: the other answers carry no bytes
// or name.
EM_JS(int, ZimblyChosenFileSize, (), { return Module.zimblyChosenFile.bytes.length; });
EM_JS(int, ZimblyChosenFileNameSize, (), { return Module.zimblyChosenFile.name.length; });
// Copies to the given addresses in the game's memory without checking room, so both buffers must
// already have the sizes reported above.
EM_JS(void, ZimblyChosenFileTake, (char* bytes, char* name), {
    HEAPU8.set(Module.zimblyChosenFile.bytes, bytes);
    HEAPU8.set(Module.zimblyChosenFile.name, name);
    Module.zimblyChosenFile = null;
});
EM_JS(void, ZimblyChosenFileForget, (), { Module.zimblyChosenFile = null; });

namespace zimbly {

void WebFileChooser::Choose(std::string_view extension, std::size_t maxBytes) {
    // The view need not end in a zero byte, so it is copied into a string; the script reads it
    // before the call returns. The limit crosses as an int and has to fit one.
    ZimblyChooseFile(std::string(extension).c_str(), static_cast<int>(maxBytes));
}

std::optional<Result<ChosenFile>> WebFileChooser::TakeChosen() {
    const int state = ZimblyChosenFileState();
    if (state == 0) return std::nullopt;
    if (state != 1) {
        ZimblyChosenFileForget();
        if (state == 2) return Result<ChosenFile>::Failure(Translatable("No file was chosen, so nothing was sent."));
        if (state == 3) return Result<ChosenFile>::Failure(Translatable("This file is too big to be a Zimbly save file, so nothing was sent."));
        return Result<ChosenFile>::Failure(Translatable("The browser could not read this file, so nothing was sent."));
    }
    ChosenFile chosen;
    chosen.bytes.resize(static_cast<std::size_t>(ZimblyChosenFileSize()));
    chosen.name.resize(static_cast<std::size_t>(ZimblyChosenFileNameSize()));
    ZimblyChosenFileTake(chosen.bytes.data(), chosen.name.data());
    return Result<ChosenFile>(std::move(chosen));
}

}  // namespace zimbly
