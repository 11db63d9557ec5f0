/*
 * Draws the program's pictures and cursors from text art held in the source, turns them into PNG
 * files in memory and hands them to the kit. A table entry names one or two layers of art; these
 * are painted into a square of 32-bit pixels, encoded, and kept with a record carrying the id. The
 * frames of the busy animation are computed instead of drawn, but join the same path at the
 * encoding step. Malformed art yields empty pixels, and an empty picture is left out altogether.
 * All of it is built on first use and kept until the program ends, so the kit can be given plain
 * pointers.
 */
#include "res/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "kit/res.h"
#include "res/png.h"

namespace {

// '.' is see-through.  It keeps the toolbar's grey beneath, since the kit
// draws a picture into a window (the busy animation, the Sitebox header)
// without its transparency.
constexpr uint32_t SEE_THROUGH = 0x00C0C0C0;

// The colours of the text art: the sixteen of the old displays, and a tan.
bool ArtColour(char c, uint32_t* argb) {
    // One letter of the art's alphabet and its colour, written alpha first, then red, green and
    // blue, one byte each.
    struct Key {
        char c;
        uint32_t argb;
    };
    // Case matters: 'R' is bright red and 'r' a dark one. 'L' and '.' have the same grey but
    // differ in alpha, 0xFFC0C0C0 against 0x00C0C0C0, so an 'L' covers what lies beneath while a
    // '.' leaves it. An opaque colour added here can't be mistaken for see-through, since the
    // whole value is compared.
    static const Key keys[] = {
        {'.', SEE_THROUGH},      {'K', 0xFF000000}, {'W', 0xFFFFFFFF}, {'L', 0xFFC0C0C0}, {'G', 0xFF808080},
        {'D', 0xFF404040},  {'R', 0xFFFF0000}, {'r', 0xFF800000}, {'N', 0xFF00C000}, {'n', 0xFF008000},
        {'B', 0xFF0000FF},  {'b', 0xFF000080}, {'Y', 0xFFFFFF00}, {'y', 0xFF808000}, {'C', 0xFF00FFFF},
        {'c', 0xFF008080},  {'O', 0xFFFF8000}, {'o', 0xFF804000}, {'T', 0xFFE0C080},
    };
    // A plain search from the front, run once for each character painted. If a letter were listed
    // twice, the first entry would win.
    for (const Key& k : keys)
        if (k.c == c) {
            *argb = k.argb;
            return true;
        }
    // The caller's colour has not been written on this path, so it must not be read after a false.
    return false;
}

// 410 Cut: a pair of scissors.
const char* const CUT[] = {
    ".......KKK............KKK.......",
    "......KKKKK..........KKKKK......",
    ".....KKGGGKK........KKGGGKK.....",
    ".....KKGGGGKK......KKGGWGKK.....",
    ".....KKGGGGGKK....KKGGWGGKK.....",
    "......KKGGGGGKK..KKGGWWGKK......",
    "......KKGGGGGKK..KKGWWGGKK......",
    ".......KKGGGGGKKKKGGWGGKK.......",
    "........KKGGGGGKKGGWGGKK........",
    ".........KKGGGGGGGWWGKK.........",
    ".........KKGGGGGGWWGGKK.........",
    "..........KKGGGGGWGGKK..........",
    "...........KKGGGWGGKK...........",
    "...........KKGGWWGGKK...........",
    "...........KKGWKKGGKK...........",
    "..........KKGGWKKGGGKK..........",
    ".........KKGGWGGGGGGGKK.........",
    "........KKGGWWGKKGGGGGKK........",
    "........KKGWWGGKKGGGGGKK........",
    ".......KKGGWGGKKKKGGGGGKK.......",
    ".....KKrrrWGGKK..KKGGGrrrKK.....",
    "....KrrrrrrrKK....KKrrrrrrrK....",
    "...KrrrGKWrrrK....KrrrGKGrrrK...",
    "...KrrKK.KKrrK....KrrKK.KKrrK...",
    "..KrrKK....KrrK..KrrK....KKrrK..",
    "..KrrK.....KrrK..KrrK.....KrrK..",
    "..KrrK.....KrrK..KrrK.....KrrK..",
    "...KrrK...KrrK....KrrK...KrrK...",
    "...KrrrKKKrrrK....KrrrKKKrrrK...",
    "....KrrrrrrrK......KrrrrrrrK....",
    ".....KKrrrKK........KKrrrKK.....",
    ".......KKK............KKK.......",
};

// 420 Copy: a page and its copy.
const char* const COPY[] = {
    "................................",
    "................................",
    "...KKKKKKKKKKKK.................",
    "...KWWWWWWWWWWKK................",
    "...KWWWWWWWWWWKWK...............",
    "...KWWWWWWWWWWKWWK..............",
    "...KWWWWWWWWWWKWWWK.............",
    "...KWWWWWWWWWWKKKKKK............",
    "...KWWWWWWWKKKKKKKKKKKK.........",
    "...KWWWWWWWKWWWWWWWWWWKK........",
    "...KWWGGGGGKWWWWWWWWWWKWK.......",
    "...KWWWWWWWKWWWWWWWWWWKWWK......",
    "...KWWWWWWWKWWWWWWWWWWKWWWK.....",
    "...KWWGGGGGKWWWWWWWWWWKKKKKK....",
    "...KWWWWWWWKWWWWWWWWWWWWWWWK....",
    "...KWWWWWWWKWWWWWWWWWWWWWWWK....",
    "...KWWGGGGGKWWGGGGGGGGGGGWWK....",
    "...KWWWWWWWKWWWWWWWWWWWWWWWK....",
    "...KWWWWWWWKWWWWWWWWWWWWWWWK....",
    "...KWWGGGGGKWWGGGGGGGGGGGWWK....",
    "...KWWWWWWWKWWWWWWWWWWWWWWWK....",
    "...KWWWWWWWKWWWWWWWWWWWWWWWK....",
    "...KWWWWWWWKWWGGGGGGGGGGGWWK....",
    "...KKKKKKKKKWWWWWWWWWWWWWWWK....",
    "...........KWWWWWWWWWWWWWWWK....",
    "...........KWWGGGGGGGGGGGWWK....",
    "...........KWWWWWWWWWWWWWWWK....",
    "...........KWWWWWWWWWWWWWWWK....",
    "...........KWWWWWWWWWWWWWWWK....",
    "...........KKKKKKKKKKKKKKKKK....",
    "................................",
    "................................",
};

// 430 Paste: a page on the clipboard.
const char* const PASTE[] = {
    "................................",
    "...........KKKKKKKKKK...........",
    "...........KLDDDDDDLK...........",
    "...........KLDDDDDDLK...........",
    ".....KKKKKKKLLLLLLLLKKKKKKK.....",
    ".....KoooooKLLLLLLLLKoooooK.....",
    ".....KoooooKKKKKKKKKKoooooK.....",
    ".....KooooooooooooooooooooK.....",
    ".....KoooKKKKKKKKKKK....ooK.....",
    ".....KoooKWWWWWWWWWKK...ooK.....",
    ".....KoooKWWWWWWWWWKWK..ooK.....",
    ".....KoooKWWWWWWWWWKWWK.ooK.....",
    ".....KoooKWWWWWWWWWKKKKKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWGGGGGGGGGWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWGGGGGGGGGWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWGGGGGGGGGWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWGGGGGGGGGWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKWWWWWWWWWWWWWKooK.....",
    ".....KoooKKKKKKKKKKKKKKKooK.....",
    ".....KooooooooooooooooooooK.....",
    ".....KooooooooooooooooooooK.....",
    ".....KKKKKKKKKKKKKKKKKKKKKK.....",
    "................................",
};

// 434 Search Server: a server under a magnifying glass.
const char* const SEARCH_SERVER[] = {
    "................................",
    "................................",
    "................................",
    "...KKKKKKKKKKKKKK...............",
    "...KLLLLLLLLLLLLK...............",
    "...KLLLLLLLLLLLLK...............",
    "...KLLLLLLLLLLLLK...............",
    "...KLLDDDDDDDDLLK...............",
    "...KLLLLLLLLLLLLK...............",
    "...KLLLLLLLLLLLLK.KKK...........",
    "...KLLLLLLLLLLLLKKKKKKK.........",
    "...KLLDDDDDDDDKKKKKKKKKKK.......",
    "...KLLLLLLLLLLKKKWWCCCKKK.......",
    "...KLLLLLLLLLKKKWWCCCCCKKK......",
    "...KLLLLLLLLLKKCCCCCCCCCKK......",
    "...KLLDDDDDDKKKCCCCCCCCCKKK.....",
    "...KLLLLLLLLKKKCCCCCCCCCKKK.....",
    "...KLLLLLLLLKKKCCCCCCCCCKKK.....",
    "...KLLLLLLLLLKKCCCCCCCCCKK......",
    "...KLLLLLLLLLKKKCCCCCCCKKK......",
    "...KLLLLLLLLLLKKKCCCCCKKK.......",
    "...KLLLLLLLLLLKKKKKKKKKKK.......",
    "...KLLLLLLLLLLLLKKKKKKKooo......",
    "...KLLLLLLLLLLLLK.KKK.ooooo.....",
    "...KLLNNLLYYLLLLK......ooooo....",
    "...KLLLLLLLLLLLLK.......ooooo...",
    "...KLLLLLLLLLLLLK.......ooooo...",
    "...KLLLLLLLLLLLLK........ooooo..",
    "...KLLLLLLLLLLLLK.........ooooo.",
    "...KKKKKKKKKKKKKK..........oooo.",
    "............................ooo.",
    "................................",
};

// 436 Smart Link: a bright idea, with the chain below it.
const char* const BULB[] = {
    "................................",
    "................................",
    "...............K................",
    "............KKKYKKK.............",
    "...........KYYYYYYYK............",
    "..........KYYYYYYYYYK...........",
    ".........KYYYYWYYYYYYK..........",
    "........KYYYYWYYYYYYYYK.........",
    "........KYYYWYYYYYYYYYK.........",
    "........KYYYYYYYYYYYYYK.........",
    ".......KYYYYYYYYYYYYYYYK........",
    "........KYYYYYYYYYYYYYK.........",
    "........KYYYYYYYYYYYYYK.........",
    "........KYYYYYYYYYYYYYK.........",
    ".........KYYYYYYYYYYYK..........",
    "..........KYYYYYYYYYK...........",
    "...........KYYYYYYYK............",
    "...........KYYYYYYYK............",
    "...........KYYYYYYYK............",
    "...........KKKKKKKKK............",
    "............KGGGGGK.............",
    "............KKKKKKK.............",
    ".............KKKKK..............",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

// 440 Reload: a turning arrow.
const char* const RELOAD[] = {
    "................KnK.............",
    "................KnnKK...........",
    "................KnnnnK..........",
    "................KnnnnnKK........",
    ".............KKKKnnnnnnnK.......",
    "..........KKKnnnnnnnnnnnnK......",
    ".........KnnnnnnnnnnnnnnK.......",
    "........KnnnnnnnnnnnnnKK........",
    ".......KnnnnnnnnnnnnnK..........",
    "......KnnnnnnKKKKnnKK...........",
    ".....KnnnnnKK...KnK.............",
    "....KnnnnnK......K..............",
    "....KnnnnK................K.....",
    "....KnnnnK..............KKnK....",
    "...KnnnnK..............KnnnnK...",
    "...KnnnnK..............KnnnnK...",
    "...KnnnnK..............KnnnnK...",
    "...KnnnnK..............KnnnnK...",
    "...KnnnnK..............KnnnnK...",
    "...KnnnnK..............KnnnnK...",
    "....KnnnnK............KnnnnK....",
    "....KnnnnK............KnnnnK....",
    "....KnnnnnK..........KnnnnnK....",
    ".....KnnnnnKK......KKnnnnnK.....",
    "......KnnnnnnKKKKKKnnnnnnK......",
    ".......KnnnnnnnnnnnnnnnnK.......",
    "........KnnnnnnnnnnnnnnK........",
    ".........KnnnnnnnnnnnnK.........",
    "..........KKKnnnnnnKKK..........",
    ".............KKKKKK.............",
    "................................",
    "................................",
};

// 520 Back.
const char* const BACK[] = {
    "................................",
    "................................",
    "..............K.................",
    ".............KnK................",
    "............KnnK................",
    "...........KnnnK................",
    "..........KnnnnK................",
    ".........KnnnnnK................",
    "........KnnnnnnK................",
    ".......KnnnnnnnKKKKKKKKKKKKKK...",
    "......KnnnnnnnnnnnnnnnnnnnnnnK..",
    ".....KnnnnnnnnnnnnnnnnnnnnnnnK..",
    "....KnnnnnnnnnnnnnnnnnnnnnnnnK..",
    "...KnnnnnnnnnnnnnnnnnnnnnnnnnK..",
    "..KnnnnnnnnnnnnnnnnnnnnnnnnnnK..",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnnnnK..",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnnnnK..",
    "..KnnnnnnnnnnnnnnnnnnnnnnnnnnK..",
    "...KnnnnnnnnnnnnnnnnnnnnnnnnnK..",
    "....KnnnnnnnnnnnnnnnnnnnnnnnnK..",
    ".....KnnnnnnnnnnnnnnnnnnnnnnnK..",
    "......KnnnnnnnnnnnnnnnnnnnnnnK..",
    ".......KnnnnnnnKKKKKKKKKKKKKK...",
    "........KnnnnnnK................",
    ".........KnnnnnK................",
    "..........KnnnnK................",
    "...........KnnnK................",
    "............KnnK................",
    ".............KnK................",
    "..............K.................",
    "................................",
    "................................",
};

// 530 Forward.
const char* const FORWARD[] = {
    "................................",
    "................................",
    "................................",
    "................K...............",
    "...............KnK..............",
    "...............KnnK.............",
    "...............KnnnK............",
    "...............KnnnnK...........",
    "...............KnnnnnK..........",
    "..KKKKKKKKKKKKKKnnnnnnK.........",
    ".KnnnnnnnnnnnnnnnnnnnnnK........",
    ".KnnnnnnnnnnnnnnnnnnnnnnK.......",
    ".KnnnnnnnnnnnnnnnnnnnnnnnK......",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnK.....",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnnK....",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnnnK...",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnnnK...",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnnK....",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnK.....",
    ".KnnnnnnnnnnnnnnnnnnnnnnnK......",
    ".KnnnnnnnnnnnnnnnnnnnnnnK.......",
    ".KnnnnnnnnnnnnnnnnnnnnnK........",
    "..KKKKKKKKKKKKKKnnnnnnK.........",
    "...............KnnnnnK..........",
    "...............KnnnnK...........",
    "...............KnnnK............",
    "...............KnnK.............",
    "...............KnK..............",
    "................K...............",
    "................................",
    "................................",
    "................................",
};

// 540 Stop Communications; also the busy animation at rest.
const char* const STOP[] = {
    "................................",
    "................................",
    ".........KKKKKKKKKKKKK..........",
    "........KWWWWWWWWWWWWWK.........",
    ".......KWWWWWWWWWWWWWWWK........",
    "......KWWWRRRRRRRRRRRWWWK.......",
    ".....KWWWRRRRRRRRRRRRRWWWK......",
    "....KWWWRRRRRRRRRRRRRRRWWWK.....",
    "...KWWWRRRRRRRRRRRRRRRRRWWWK....",
    "..KWWWRRRRRRRRRRRRRRRRRRRWWWK...",
    ".KWWWRRRRRRRRRRRRRRRRRRRRRWWWK..",
    ".KWWRRRRRRRRRRRRRRRRRRRRRRRWWK..",
    ".KWWRRRRRRRRRRRRRRRRRRRRRRRWWK..",
    ".KWWRRRRRRRRRRRRRRRRRRRRRRRWWK..",
    ".KWWRRRRWWWWWWWWWWWWWWWWRRRWWK..",
    ".KWWRRRRWWWWWWWWWWWWWWWWRRRWWK..",
    ".KWWRRRRWWWWWWWWWWWWWWWWRRRWWK..",
    ".KWWRRRRWWWWWWWWWWWWWWWWRRRWWK..",
    ".KWWRRRRWWWWWWWWWWWWWWWWRRRWWK..",
    ".KWWRRRRRRRRRRRRRRRRRRRRRRRWWK..",
    ".KWWRRRRRRRRRRRRRRRRRRRRRRRWWK..",
    ".KWWWRRRRRRRRRRRRRRRRRRRRRWWWK..",
    "..KWWWRRRRRRRRRRRRRRRRRRRWWWK...",
    "...KWWWRRRRRRRRRRRRRRRRRWWWK....",
    "....KWWWRRRRRRRRRRRRRRRWWWK.....",
    ".....KWWWRRRRRRRRRRRRRWWWK......",
    "......KWWWRRRRRRRRRRRWWWK.......",
    ".......KWWWWWWWWWWWWWWWK........",
    "........KWWWWWWWWWWWWWK.........",
    ".........KKKKKKKKKKKKK..........",
    "................................",
    "................................",
};

// 1200 A Sitebox: a box of pages.
const char* const SITEBOX[] = {
    "................................",
    ".......KKKKKKKK.................",
    "......KKKKKKKKKK................",
    "......KKWWWWWWKKK...............",
    "......KKWWWWWWKWKKKKKK..........",
    "......KKWWWWWWKKKKKKKKK.........",
    "......KKWWWWWWKWWWWWWKKK........",
    "......KKWWWWWWKWWWWWWKWKK.......",
    "KKKKKKKKWWWWWWKWWWWWWKKKKKKKKKKK",
    "ooooooooWWWWWWKWWWWWWWWooooooooo",
    "oooooooooWWWWWKWWWWWWWoooooooooK",
    "oooooooooWWWWWKWWWWWWoooooooooK.",
    "KoooooooooWWWWKWWWWWWoooooooooK.",
    ".KoooooooooWWWKWWWWWoooooooooK..",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTKKKKKKKKKKTTTTTTTTK..",
    ".KTTTTTTTTTKWWWWWWWWKTTTTTTTTK..",
    ".KTTTTTTTTTKWWWWWWWWKTTTTTTTTK..",
    ".KTTTTTTTTTKKKKKKKKKKTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    ".KTTTTTTTTTTTTTTTTTTTTTTTTTTTK..",
    "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "................................",
};

// 710 New Page, 730 Import: a page with a folded corner.
const char* const PAGE[] = {
    "................................",
    "................................",
    "......KKKKKKKKKKKKK.............",
    "......KWWWWWWWWWWWKK............",
    "......KWWWWWWWWWWWKLK...........",
    "......KWWWWWWWWWWWKLLK..........",
    "......KWWWWWWWWWWWKLLLK.........",
    "......KWWWWWWWWWWWKLLLLK........",
    "......KWWWWWWWWWWWKKKKKKK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWGGGGGGGGGGGGGWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWGGGGGGGGGGGGGWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWGGGGGGGGGGGGGWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWGGGGGGGGGGGGGWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KWWWWWWWWWWWWWWWWWK.......",
    "......KKKKKKKKKKKKKKKKKKK.......",
    "................................",
    "................................",
};

// 720 Open: a folder opening.
const char* const FOLDER[] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "...KKKKKKKKK....................",
    "...KOOOOOOOKK...................",
    "...KOOOOOOOOKKKKKKKKKKKKKKK.....",
    "...KOOOOOOOOOOOOOOOOOOOOOOK.....",
    "...KOOOOOOOOOOOOOOOOOOOOOOK.....",
    "...KOOOOOOOOOOOOOOOOOOOOOOK.....",
    "...KOOOOOOOOOOOOOOOOOOOOOOK.....",
    "...KOOOOOOOOOOOOOOOOOOOOOOK.....",
    "...KOOOOOKKKKKKKKKKKKKKKKKKKKKKK",
    "...KOOOOOKYYYYYYYYYYYYYYYYYYYYYK",
    "...KOOOOKYYYYYYYYYYYYYYYYYYYYYK.",
    "...KOOOOKYYYYYYYYYYYYYYYYYYYYYK.",
    "...KOOOKYYYYYYYYYYYYYYYYYYYYYK..",
    "...KOOOKYYYYYYYYYYYYYYYYYYYYYK..",
    "...KOOKYYYYYYYYYYYYYYYYYYYYYK...",
    "...KOOKYYYYYYYYYYYYYYYYYYYYYK...",
    "...KOKYYYYYYYYYYYYYYYYYYYYYK....",
    "...KOKYYYYYYYYYYYYYYYYYYYYYK....",
    "...KKYYYYYYYYYYYYYYYYYYYYYK.....",
    "...KKYYYYYYYYYYYYYYYYYYYYYK.....",
    "...KKKKKKKKKKKKKKKKKKKKKKKK.....",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

// 740 Save As: a diskette.
const char* const DISK[] = {
    "................................",
    "................................",
    "................................",
    "...KKKKKKKKKKKKKKKKKKKKKKKKK....",
    "...KbbbbbKLLLLLLLLLLLLKbbbbbK...",
    "...KbbbbbKLLLLLLLGGGLLKbbbbbK...",
    "...KbbbbbKLLLLLLLGGGLLKbbbbbK...",
    "...KbbbbbKLLLLLLLGGGLLKbbbbbK...",
    "...KbbbbbKLLLLLLLGGGLLKbbbbbK...",
    "...KbbbbbKLLLLLLLGGGLLKbbbbbK...",
    "...KbbbbbKLLLLLLLLLLLLKbbbbbK...",
    "...KbbbbbKKKKKKKKKKKKKKbbbbbK...",
    "...KbbbbbbbbbbbbbbbbbbbbbbbbK...",
    "...KbbbbbbbbbbbbbbbbbbbbbbbbK...",
    "...KbbbbbbbbbbbbbbbbbbbbbbbbK...",
    "...KbbbbbbbbbbbbbbbbbbbbbbbbK...",
    "...KbbKKKKKKKKKKKKKKKKKKKKbbK...",
    "...KbbKWWWWWWWWWWWWWWWWWWKbbK...",
    "...KbbKWWWWWWWWWWWWWWWWWWKbbK...",
    "...KbbKWGGGGGGGGGGGGGGGGWKbbK...",
    "...KbbKWWWWWWWWWWWWWWWWWWKbbK...",
    "...KbbKWWWWWWWWWWWWWWWWWWKbbK...",
    "...KbbKWGGGGGGGGGGGGGGGGWKbbK...",
    "...KbbKWWWWWWWWWWWWWWWWWWKbbK...",
    "...KbbKWWWWWWWWWWWWWWWWWWKbbK...",
    "...KbbKWGGGGGGGGGGGGGGGGWKbbK...",
    "...KbbKWWWWWWWWWWWWWWWWWWKbbK...",
    "...KbbKWWWWWWWWWWWWWWWWWWKbbK...",
    "...KKKKKKKKKKKKKKKKKKKKKKKKKK...",
    "................................",
    "................................",
    "................................",
};

// A star: what New Sitebox (700) and New Page (710) make.
const char* const STAR[] = {
    "....K....",
    "...KYK...",
    "KKKKYKKKK",
    "KYYYYYYYK",
    ".KYYYYYK.",
    "..KYYYK..",
    ".KYYKYYK.",
    ".KYK.KYK.",
    ".KK...KK.",
};

// An arrow into the page: Import (730).
const char* const ARROW_IN[] = {
    "......KK.....",
    "......KNK....",
    "KKKKKKKNNK...",
    "KNNNNNNNNNK..",
    "KNNNNNNNNNNK.",
    "KNNNNNNNNNK..",
    "KKKKKKKNNK...",
    "......KNK....",
    "......KK.....",
};

// Changes not saved yet: the Sitebox indicator's picture 1210 wears it.
const char* const UNSAVED[] = {
    "....R....",
    ".R..R..R.",
    "..R.R.R..",
    "...RRR...",
    "RRRRRRRRR",
    "...RRR...",
    "..R.R.R..",
    ".R..R..R.",
    "....R....",
};

// 1300 The About window's emblem, a page and the world on a raised tile, drawn
// twice as large.
const char* const ABOUT[] = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "WLKKKKKKKKKKKKKKKLLLLLLLLLLLLLLG",
    "WLKWWWWWWWWWWWWWKKLLLLLLLLLLLLLG",
    "WLKWWWWWWWWWWWWWKWKLLLLLLLLLLLLG",
    "WLKWWWWWWWWWWWWWKWWKLLLLLLLLLLLG",
    "WLKWWWWWWWWWWWWWKWWWKLLLLLLLLLLG",
    "WLKWWWWWWWWWWWWWKKKKKKLLLLLLLLLG",
    "WLKWWWWWWWWWWWWWWWWWWKLLLLLLLLLG",
    "WLKWWWWWWWWWWWWWWWWWWKLLLLLLLLLG",
    "WLKWWGGGGGGGGGGGGGGWWKLLLLLLLLLG",
    "WLKWWWWWWWWWWWWWKKKKKKKKKLLLLLLG",
    "WLKWWWWWWWWWWWWKKBBBBBBBKKLLLLLG",
    "WLKWWGGGGGGGGKKBWWnnnBBBBBKKLLLG",
    "WLKWWWWWWWWWKKBWWnnnnnBBBBBKKLLG",
    "WLKWWWWWWWWWKBnnnnnnnnBBBBBBKLLG",
    "WLKWWGGGGGGKBnnnnnnnnnBBBBBBBKLG",
    "WLKWWWWWWWKKBnnnnnnnnBBBBBBBBKKG",
    "WLKWWWWWWWKBBnnnnnnnBBBBBBBBBBKG",
    "WLKWWGGGGGKBBBnnnnnBBBBBBBBBBBKG",
    "WLKWWWWWWWKBBBBnnnBBBBnnnBBBBBKG",
    "WLKWWWWWWWKBBBBBBBBBBnnnnnBBBBKG",
    "WLKWWGGGGGKBBBBnBBBBnnnnnnnBBBKG",
    "WLKWWWWWWWKBBBnnnBBBnnnnnnnBBBKG",
    "WLKWWWWWWWKBBnnnnnBBnnnnnnnBBBKG",
    "WLKWWGGGGGKKBBnnnBBBBnnnnnBBBKKG",
    "WLKWWWWWWWWKBBBnBBBBnnnnnBBBBKLG",
    "WLKWWWWWWWWWKBBBBBBnnnnnBBBBKLLG",
    "WLKWWWWWWWWWKKBBBBBBnnnBBBBKKLLG",
    "WLKKKKKKKKKKKKKBBBBBBnBBBBKKLLLG",
    "WLLLLLLLLLLLLLLKKBBBBBBBKKLLLLLG",
    "WLLLLLLLLLLLLLLLKKKKKKKKKLLLLLLG",
    "WGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
};

// The cursors' arrow; beside its tail each cursor has a badge of its own.
const char* const ARROW[] = {
    "K...........",
    "KK..........",
    "KWK.........",
    "KWWK........",
    "KWWWK.......",
    "KWWWWK......",
    "KWWWWWK.....",
    "KWWWWWWK....",
    "KWWWWWWWK...",
    "KWWWWWWWWK..",
    "KWWWWWWWWWK.",
    "KWWWWWWKKKKK",
    "KWWWKWWK....",
    "KWWKKWWK....",
    "KWK..KWWK...",
    "KK...KWWK...",
    "K.....KWWK..",
    "......KWWK..",
    ".......KK...",
};

// A link of chain: drawn over Paste (426 Paste URL), Copy (428 Copy URL) and
// the bright idea (436), and beside the arrow of the cursor of a link held to
// be dropped.
const char* const CHAIN[] = {
    "..bbbbbbbbbbBBBBBBBB..",
    ".bbbbbbbbbbbbBBBBBBBB.",
    "bbb.....BBBbbb.....BBB",
    "bb......BB..bb......BB",
    "bb......BB..bb......BB",
    "bb......BB..bb......BB",
    "bbb.....BBBbbb.....BBB",
    ".bbbbbbbbBBBBBBBBBBBB.",
    "..bbbbbbbbBBBBBBBBBB..",
};

// The cursor of a link followed, which a second click moves into a new window.
const char* const WINDOWS[] = {
    "KKKKKKKKKKKKKK....",
    "KbbbbbbbbbbbbK....",
    "KbbbbbbbbbbbbK....",
    "KWWWWWWWWWWWWK....",
    "KWWWKKKKKKKKKKKKKK",
    "KWWWKbbbbbbbbbbbbK",
    "KWWWKbbbbbbbbbbbbK",
    "KWWWKWWWWWWWWWWWWK",
    "KWWWKWWWWWWWWWWWWK",
    "KKKKKWWWWWWWWWWWWK",
    "....KWWWWWWWWWWWWK",
    "....KWWWWWWWWWWWWK",
    "....KWWWWWWWWWWWWK",
    "....KKKKKKKKKKKKKK",
};

// The field tool palette's buttons (300 to 370), 20 characters square in
// the middle of their pictures.
// 300 Radio.bmp: a radio button, set.
const char* const FIELD_RADIO[] = {
    "....................",
    "........KKKK........",
    "......KKKKKKKK......",
    "....KKKWWWWWWKKK....",
    "...KKWWWWWWWWWWKK...",
    "...KWWWWWWWWWWWWK...",
    "..KKWWWWWWWWWWWWKK..",
    "..KWWWWWKKKKWWWWWK..",
    ".KKWWWWKKKKKKWWWWKK.",
    ".KKWWWWKKKKKKWWWWKK.",
    ".KKWWWWKKKKKKWWWWKK.",
    ".KKWWWWKKKKKKWWWWKK.",
    "..KWWWWWKKKKWWWWWK..",
    "..KKWWWWWWWWWWWWKK..",
    "...KWWWWWWWWWWWWK...",
    "...KKWWWWWWWWWWKK...",
    "....KKKWWWWWWKKK....",
    "......KKKKKKKK......",
    "........KKKK........",
    "....................",
};

// 310 Check.bmp: a ticked check box.
const char* const FIELD_CHECK[] = {
    "....................",
    ".KKKKKKKKKKKKKKKKKK.",
    ".KWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWKWK.",
    ".KWWWWWWWWWWWWWKKWK.",
    ".KWWWWWWWWWWWWKKWWK.",
    ".KWWWWWWWWWWWKKWWWK.",
    ".KWWKWWWWWWWKKWWWWK.",
    ".KWWKKWWWWWKKWWWWWK.",
    ".KWWWKKWWWKKWWWWWWK.",
    ".KWWWWKKWKKWWWWWWWK.",
    ".KWWWWWKKKWWWWWWWWK.",
    ".KWWWWWWKWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWK.",
    ".KKKKKKKKKKKKKKKKKK.",
    "....................",
};

// 320 Text.bmp: a text field with its caret.
const char* const FIELD_TEXT[] = {
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "KKKKKKKKKKKKKKKKKKKK",
    "KWWWWWWWWWWKWWWWWWWK",
    "KWbbWbbWbbWKWWWWWWWK",
    "KWbbWbbWbbWKWWWWWWWK",
    "KWbbWbbWbbWKWWWWWWWK",
    "KWbbWbbWbbWKWWWWWWWK",
    "KWWWWWWWWWWKWWWWWWWK",
    "KKKKKKKKKKKKKKKKKKKK",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
};

// 330 Area.bmp: a text area with its scroll bar.
const char* const FIELD_AREA[] = {
    "....................",
    "KKKKKKKKKKKKKKKKKKKK",
    "KWWWWWWWWWWWWWWKWWWK",
    "KWWWWWWWWWWWWWWKGGGK",
    "KWbbbbbbbbbbbWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWbbbbbbbbbbbWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWbbbbbbbbbbbWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWbbbbbbbWWWWWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWWWWWWWWWWWWWWKGWWK",
    "KWWWWWWWWWWWWWWKWWWK",
    "KKKKKKKKKKKKKKKKKKKK",
    "....................",
};

// 340 SList.bmp: a selection list, one entry chosen.
const char* const FIELD_SLIST[] = {
    "....................",
    "KKKKKKKKKKKKKKKKKKKK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KWbbbbbbbbbbWWKWWWWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KBBBBBBBBBBBBBKWWWWK",
    "KBBBBBBBBBBBBBKKKKKK",
    "KWWWWWWWWWWWWWKWKKWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KWbbbbbbbbbbWWKWWWWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KWbbbbbbWWWWWWKWWWWK",
    "KWWWWWWWWWWWWWKWWWWK",
    "KKKKKKKKKKKKKKKKKKKK",
    "....................",
};

// 350 Picture.bmp: an image field, a picture.
const char* const FIELD_PICTURE[] = {
    "....................",
    "....................",
    "KKKKKKKKKKKKKKKKKKKK",
    "KCCCCCCCCCCCCCCCCCCK",
    "KCCCCCCCCCCCCCYYYCCK",
    "KCCCCCCCCCCCCCYYYCCK",
    "KCCCCCCCCCCCCCYYYCCK",
    "KCCCCCCCCCCCCCYYYCCK",
    "KCCCCCCCCCCCCCCCCCCK",
    "KCCCCCCCCCCCCCCCCCCK",
    "KCCCCCCCCCCCCCCCCCCK",
    "KCCCCCnnnCCCCCCCCCCK",
    "KCCCCnnnnnCCCnCCCCCK",
    "KCCCnnnnnnnCnnnCCCCK",
    "KCCnnnnnnnnnnnnnCCCK",
    "KnnnnnnnnnnnnnnnnCCK",
    "KnnnnnnnnnnnnnnnnnnK",
    "KKKKKKKKKKKKKKKKKKKK",
    "....................",
    "....................",
};

// 360 Reset.bmp: a button that turns back.
const char* const FIELD_RESET[] = {
    "....................",
    "....................",
    "....................",
    "KKKKKKKKKKKKKKKKKKKK",
    "KLLLLLLLLLLLLrLLLLLK",
    "KLLLLLLrrrLLrrrLLLLK",
    "KLLLLLrrrLLLLrLLLLLK",
    "KLLLLrrLLLLLLLLLLLLK",
    "KLLLLrrLLLLLLLLLLLLK",
    "KLLLLrLLLLLLLLrLLLLK",
    "KLLLLrLLLLLLLLrLLLLK",
    "KLLLLrrLLLLLLrrLLLLK",
    "KLLLLrrLLLLLLrrLLLLK",
    "KLLLLLrrrLLrrrLLLLLK",
    "KLLLLLLrrrrrrLLLLLLK",
    "KLLLLLLLLLLLLLLLLLLK",
    "KKKKKKKKKKKKKKKKKKKK",
    "....................",
    "....................",
    "....................",
};

// 370 Submit.bmp: a button that sends.
const char* const FIELD_SUBMIT[] = {
    "....................",
    "....................",
    "....................",
    "KKKKKKKKKKKKKKKKKKKK",
    "KLLLLLLLLLLLLLLLLLLK",
    "KLLLLLLLLLLLnLLLLLLK",
    "KLLLLLLLLLLLnnLLLLLK",
    "KLLLLLLLLLLLnnnLLLLK",
    "KLLnnnnnnnnnnnnnLLLK",
    "KLLnnnnnnnnnnnnnnLLK",
    "KLLnnnnnnnnnnnnnnLLK",
    "KLLnnnnnnnnnnnnnLLLK",
    "KLLLLLLLLLLLnnnLLLLK",
    "KLLLLLLLLLLLnnLLLLLK",
    "KLLLLLLLLLLLnLLLLLLK",
    "KLLLLLLLLLLLLLLLLLLK",
    "KKKKKKKKKKKKKKKKKKKK",
    "....................",
    "....................",
    "....................",
};

// Text art, with its top left at (left, top) of the picture, counted in
// characters.
struct Layer {
    // Null stands for no layer at all, as in the empty badge of most table entries. Paint then
    // leaves the picture as it is, which is different from art that is present but wrong.
    const char* const* rows = nullptr;
    // The number of rows. The width isn't stored: Paint takes it from the first row and holds the
    // other rows to it.
    size_t count = 0;
    // Offsets are in characters, not pixels, so they grow with the picture's scale. Negative ones
    // are refused when the layer is painted.
    int left = 0, top = 0;
};

// Takes the art by reference to an array, so the compiler supplies the row count and it can't fall
// out of step with the drawing. A plain pointer won't match, which keeps out art whose length is
// unknown. The layer just points at the rows, so these have to outlive it; the arrays here are at
// namespace scope and do.
template <size_t N>
constexpr Layer Art(const char* const (&rows)[N], int left = 0, int top = 0) {
    return Layer{rows, N, left, top};
}

// A picture: a layer, and one more painted over it.
struct Picture {
    // The number the kit will know the picture or cursor by. Pictures and cursors go into separate
    // lists, and neither the tables nor Add check for an id used twice.
    long id;
    int side;   // in characters: pictures and cursors are square
    int scale;  // each character becomes scale x scale pixels
    // The base is painted first and the badge over it, so the badge wins wherever its characters
    // aren't see-through. Either may be left empty.
    Layer base, badge;
};

// Each layer has to lie within the 32 characters of its picture, and several just do. The star is
// 9 wide and starts at 23, ending at 32; the chain on picture 436 is 9 high and starts at row 23,
// also ending at 32. Moving either one character further would make the whole picture disappear.
// The field buttons are 20 square and start at 6, which leaves 6 characters free on every side.
// Picture 1300 has scale 2 and comes out 64 pixels square.
const Picture PICTURES[] = {
    {300, 32, 1, Art(FIELD_RADIO, 6, 6), {}},
    {310, 32, 1, Art(FIELD_CHECK, 6, 6), {}},
    {320, 32, 1, Art(FIELD_TEXT, 6, 6), {}},
    {330, 32, 1, Art(FIELD_AREA, 6, 6), {}},
    {340, 32, 1, Art(FIELD_SLIST, 6, 6), {}},
    {350, 32, 1, Art(FIELD_PICTURE, 6, 6), {}},
    {360, 32, 1, Art(FIELD_RESET, 6, 6), {}},
    {370, 32, 1, Art(FIELD_SUBMIT, 6, 6), {}},
    {410, 32, 1, Art(CUT), {}},
    {420, 32, 1, Art(COPY), {}},
    {426, 32, 1, Art(PASTE), Art(CHAIN, 5, 15)},
    {428, 32, 1, Art(COPY), Art(CHAIN, 9, 22)},
    {430, 32, 1, Art(PASTE), {}},
    {434, 32, 1, Art(SEARCH_SERVER), {}},
    {436, 32, 1, Art(BULB), Art(CHAIN, 5, 23)},
    {440, 32, 1, Art(RELOAD), {}},
    {520, 32, 1, Art(BACK), {}},
    {530, 32, 1, Art(FORWARD), {}},
    {540, 32, 1, Art(STOP), {}},
    {700, 32, 1, Art(SITEBOX), Art(STAR, 23, 0)},
    {710, 32, 1, Art(PAGE), Art(STAR, 23, 0)},
    {720, 32, 1, Art(FOLDER), {}},
    {730, 32, 1, Art(PAGE), Art(ARROW_IN, 1, 12)},
    {740, 32, 1, Art(DISK), {}},
    {1200, 32, 1, Art(SITEBOX), {}},
    {1210, 32, 1, Art(SITEBOX), Art(UNSAVED, 23, 0)},
    {1300, 32, 2, Art(ABOUT), {}},
};

// Both point with the arrow's tip, the top left pixel (the hot spot 0, 0).
const Picture CURSORS[] = {
    {CURSOR_RES_LINK_HELD, 32, 1, Art(ARROW), Art(CHAIN, 9, 21)},
    {CURSOR_RES_LINK_FOLLOWED, 32, 1, Art(ARROW), Art(WINDOWS, 14, 18)},
};

// A picture on its way from the art to the encoder, stored row by row from the top, so pixel (x,
// y) is at y * width + x.
struct Pixels {
    // Both keep their values when the art turns out malformed; emptiness of the pixel list is the
    // sign to test, not a size of zero.
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // empty when the art is malformed
};

// Paints a layer, its see-through characters leaving what lies beneath.  A
// ragged row, an unknown character or art reaching outside empties the
// pixels, so that a slip in the art shows as a missing picture rather than a
// wrong one.
void Paint(Pixels& into, const Layer& layer, int scale) {
    // Two different cases end here. A picture already emptied by its base stays empty, so a good
    // badge can't bring back half of it; a layer without rows is simply absent and changes
    // nothing.
    if (into.argb.empty() || !layer.rows) return;
    // The first row sets the width for the layer. The count is tested first because an array of no
    // rows has no first row to measure.
    size_t columns = layer.count ? std::strlen(layer.rows[0]) : 0;
    // From here on the corner is in pixels: a layer at column 5 of a picture with scale 2 starts
    // at pixel 10.
    int left = layer.left * scale, top = layer.top * scale;
    // The row and column counts are cast to int so that the sums stay signed like the offsets they
    // are added to. Ending exactly on the edge is allowed: 23 + 9 = 32 passes in a picture 32
    // wide, 24 + 9 = 33 does not. The painting loops below do no bounds checks of their own and
    // rely on this one.
    bool fits = layer.count > 0 && left >= 0 && top >= 0 && left + static_cast<int>(columns) * scale <= into.width &&
                top + static_cast<int>(layer.count) * scale <= into.height;
    // Each row must be as long as the first before any of them is indexed by column. A shorter one
    // would otherwise be read past its end. The loop stops at the first mismatch, or at once if
    // the layer is already known not to fit.
    for (size_t r = 0; fits && r < layer.count; ++r) fits = std::strlen(layer.rows[r]) == columns;
    if (!fits) {
        // Clearing the list is how failure is reported, since the function returns nothing. Add
        // later sees the empty list and registers no picture for that id.
        into.argb.clear();
        return;
    }
    for (size_t r = 0; r < layer.count; ++r)
        for (size_t c = 0; c < columns; ++c) {
            // Left unset on purpose of the lookup below, which fills it whenever it returns true.
            uint32_t colour;
            // Unknown letters are found during painting, when some pixels may be set already. That
            // does no harm, as the whole picture is dropped and not just the layer.
            if (!ArtColour(layer.rows[r][c], &colour)) {
                into.argb.clear();
                return;
            }
            // Skipping, instead of writing the grey, is what lets the base show through the gaps
            // of a badge such as the chain. Over an untouched area the result is the same, since
            // Clear has filled it with this very value.
            if (colour == SEE_THROUGH) continue;
            // One character becomes a block, filled one pixel row at a time. At scale 2 the
            // character in row 3, column 5 of a layer at (0, 0) covers pixels 10 and 11 across and
            // 6 and 7 down.
            for (int dy = 0; dy < scale; ++dy) {
                // The first term is made a size_t so that the whole sum is unsigned, which is
                // sound because a negative top was refused above.
                size_t y = static_cast<size_t>(top) + r * scale + dy;
                size_t x = static_cast<size_t>(left) + c * scale;
                // For that same block in a picture 64 wide, the two fills start at 6 * 64 + 10 =
                // 394 and 7 * 64 + 10 = 458, and each sets 2 pixels.
                std::fill_n(into.argb.begin() + static_cast<ptrdiff_t>(y * into.width + x), scale, colour);
            }
        }
}

// Makes the blank square that both the drawn pictures and the busy frames start from. The side is
// in pixels here, so PicturePixels multiplies by the scale before calling.
Pixels Clear(int side) {
    Pixels out;
    out.width = out.height = side;
    // One side is widened before multiplying, so the product is worked out as a size_t. Whatever
    // is never painted keeps an alpha of zero and the toolbar's grey.
    out.argb.assign(static_cast<size_t>(side) * side, SEE_THROUGH);
    return out;
}

// Turns one table entry into pixels. It hands back an empty picture if either layer is malformed,
// so a bad badge costs the whole picture and not just the badge.
Pixels PicturePixels(const Picture& p) {
    // A scale below one would give a picture without a proper size. Returning default pixels puts
    // it on the same path as malformed art.
    if (p.scale < 1) return Pixels();
    Pixels out = Clear(p.side * p.scale);
    // The order matters: painted second, the base would cover the badge. It also lets a faulty
    // base empty the pixels before the badge is tried, and the second call then returns at once.
    Paint(out, p.base, p.scale);
    Paint(out, p.badge, p.scale);
    return out;
}

// The busy animation: pictures 1000, 1010 ... 1120 are its frames 1 to 13.
constexpr long BUSY_FIRST = 1000, BUSY_STEP = 10;
// Serves as both the number of frames and the number of dots in the ring. The dark dot therefore
// moves on by exactly one place in each frame, and frame 1 follows frame 13 without a jump.
constexpr int BUSY_FRAMES = 13;

// Frame n of the animation (1 to 13): a ring of thirteen dots round which a
// dark dot runs clockwise from the top, two paler ones trailing it.
Pixels BusyFrame(int frame) {
    constexpr int SIDE = 32;
    // Distances are in pixels. The outermost reach of a dot is 11.0 + 2.6 = 13.6 from the centre,
    // so the ring spans about 1.9 to 29.1 and stays inside the 32 pixel square. Neighbouring dots
    // are about 5.27 apart and 5.2 across, so they don't overlap and the order they are drawn in
    // makes no difference. A larger DOT or more dots would break that.
    constexpr double CENTRE = 15.5, RING = 11.0, DOT = 2.6, PI = 3.14159265358979323846;
    // Indexed by how many places a dot is behind the leading one: dark blue for the leader, then
    // blue, then pale blue. These are opaque values given directly, so the pale blue needs no
    // letter in the art's alphabet.
    const uint32_t shades[] = {0xFF000080, 0xFF0000FF, 0xFF8080FF};
    Pixels out = Clear(SIDE);
    for (int i = 0; i < BUSY_FRAMES; ++i) {
        // Dot 0 is at a quarter turn, which is the top, and each later dot takes away a thirteenth
        // of a turn, which moves clockwise.
        double angle = PI / 2 - 2 * PI * i / BUSY_FRAMES;
        // The sine is subtracted because rows are counted downwards. Dot 0 comes out at (15.5,
        // 4.5), and dot 1 at about (20.6, 5.8), to the right of it and a little lower.
        double cx = CENTRE + RING * std::cos(angle), cy = CENTRE - RING * std::sin(angle);
        // How many places dot i trails the leader, from 0 to 12. In frame 1, dot 0 gives 0, dot 12
        // gives (0 - 12 + 13) % 13 = 1 and dot 11 gives 2, so the tail wraps round past the top.
        // Adding the frame count keeps the left side of % from going negative for frames 1 to 13;
        // a negative result would index before the shades.
        int behind = (frame - 1 - i + BUSY_FRAMES) % BUSY_FRAMES;
        // The test against 3 has to match the number of shades. The ten dots that trail further
        // are all the same grey.
        uint32_t colour = behind < 3 ? shades[behind] : 0xFF808080;
        // Tests every pixel of the square against this dot. The half added to x and y measures
        // from the middle of a pixel, not its corner, and the edge is hard, with no blending.
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= DOT) out.argb[y * SIDE + x] = colour;
    }
    return out;
}

// The PNG files and the records that point into them, made once.
struct Registry {
    // Owns the encoded bytes, one entry for each record. The records point straight into these
    // buffers, so the files must live as long as the records, and must not be changed or added to
    // once the pointers are set. Copying a Registry would leave the copy's records pointing into
    // the original's files.
    std::vector<std::vector<unsigned char>> files;
    // Two lists because the kit takes pictures and cursors through separate calls. Their files
    // share one list, those of the pictures first.
    std::vector<KitPictureRes> pictures, cursors;
};

// Encodes one picture and appends its file and its record together. The two have to stay in step,
// since Built later matches them by position alone and the record holds no index.
void Add(Registry& reg, std::vector<KitPictureRes>& into, long id, const Pixels& p) {
    // Returning before either list is touched is what keeps them in step: a picture with malformed
    // art has neither file nor record, and the ones after it still pair up.
    if (p.argb.empty()) return;
    reg.files.push_back(PngEncode(p.width, p.height, p.argb));
    // Only the id is known for good at this point. The data pointer stays null and the size zero
    // until Built fills them in; the fields it doesn't fill stay zero.
    into.push_back(KitPictureRes{id, nullptr, 0, 0, 0});
}

// Returns the one registry, making it on the first call. Later calls return the same object
// without drawing or encoding again.
const Registry& Built() {
    // Being a local static, it is initialised once, even if two threads arrive together, and lasts
    // until the program ends. The lambda allows several steps of building while the finished
    // object is const.
    static const Registry reg = [] {
        Registry r;
        // The order of these three loops fixes the order of the files: drawn pictures, busy
        // frames, then cursors. The pointer pass below walks the lists in that same order, so a
        // new group has to be added in the matching place in both.
        for (const Picture& p : PICTURES) Add(r, r.pictures, p.id, PicturePixels(p));
        // Frames count from 1 and ids from BUSY_FIRST, hence the n - 1: frame 1 becomes picture
        // 1000, frame 2 becomes 1010 and frame 13 becomes 1120.
        for (int n = 1; n <= BUSY_FRAMES; ++n) Add(r, r.pictures, BUSY_FIRST + BUSY_STEP * (n - 1), BusyFrame(n));
        for (const Picture& p : CURSORS) Add(r, r.cursors, p.id, PicturePixels(p));
        // The files are all made: the records may point into them now.
        size_t f = 0;
        // Pictures come before cursors, as when they were added, with one running index across
        // both lists. With no picture dropped there are 27 drawn ones and 13 frames, which use
        // files 0 to 39, so the first cursor gets file 40. Swapping the two lists here would give
        // ids the wrong images without any error.
        for (std::vector<KitPictureRes>* list : {&r.pictures, &r.cursors})
            for (KitPictureRes& res : *list) {
                // The address of the encoded bytes inside the registry, not a copy of them.
                res.data = r.files[f].data();
                res.size = r.files[f].size();
                ++f;
            }
        // The registry is moved out or built in place, never copied. Moving a vector hands over
        // its storage, so the inner buffers stay where they are and the pointers just set remain
        // good.
        return r;
    }();
    return reg;
}

}  // namespace

// The way in from outside: builds the images if need be, then passes both lists to the kit. A
// repeated call would hand over the same arrays again.
void ResRegisterPictures() {
    const Registry& reg = Built();
    // The array passed belongs to the static registry, and so do the bytes its records point to.
    // Both stay in place after this function returns, which holds good whether or not the kit
    // keeps the pointers.
    KitResRegisterPictures(reg.pictures.data(), reg.pictures.size());
    KitResRegisterCursors(reg.cursors.data(), reg.cursors.size());
}
