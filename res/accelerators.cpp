#include "res/accelerators.h"

#include <iterator>

#include "kit/accel.h"
#include "kit/event.h"
#include "kit/res.h"

namespace {

constexpr int CTRL = ACCEL_CTRL, SHIFT = ACCEL_SHIFT, ALT = ACCEL_ALT;
constexpr int CTRL_SHIFT = ACCEL_CTRL | ACCEL_SHIFT;

// Each key once: the kit takes a key's first entry, so a second one could
// never act.  Ctrl+N gives the page window's New Page (1069) everywhere; the
// task and Sitebox windows take that id for their own New Page.  Ctrl+W is
// the Sitebox window's Clean Up; elsewhere the page's dispatcher decides.
const KIT_ACCEL KEYS[] = {
    {'Z', CTRL, 32026},       {K_BS, ALT, 32026},
    {'X', CTRL, 32027},       {K_DEL, SHIFT, 32027},
    {'C', CTRL, 32028},       {K_INS, CTRL, 32028},
    {'V', CTRL, 32029},       {K_INS, SHIFT, 32029},
    {K_DEL, CTRL, 32030},
    {K_F(1), ALT, 32462},     {K_F(1), CTRL, 32457},
    {'N', CTRL_SHIFT, 1009},
    {'O', CTRL, 1004},
    {'N', CTRL, 1069},
    {'S', CTRL, 1084},        {'P', CTRL, 1089},
    {'Y', CTRL, 1134},        {'A', CTRL, 1138},
    {'C', CTRL_SHIFT, 1149},   {'V', CTRL_SHIFT, 1003},
    {'F', CTRL_SHIFT, 1140},   {'G', CTRL, 1141},        {'G', CTRL_SHIFT, 1237},
    {K_ENTER, SHIFT, 1110},   {'M', CTRL, 1234},
    {'T', CTRL_SHIFT, 1068},   {'B', CTRL_SHIFT, 1161},   {'I', CTRL_SHIFT, 1169},
    {'U', CTRL_SHIFT, 1171},   {'J', CTRL_SHIFT, 1173},
    {'1', CTRL, 1025},        {'2', CTRL, 1026},        {'3', CTRL, 1027},
    {'4', CTRL, 1028},        {'5', CTRL, 1029},        {'6', CTRL, 1030},
    {'T', CTRL, 1075},        {'W', CTRL, 1076},
    {'B', CTRL, 1113},        {'F', CTRL, 1114},
    {'S', CTRL_SHIFT, 1232},   {'R', CTRL_SHIFT, 1081},   {'H', CTRL_SHIFT, 1124},
};

const KitAccelRes TABLES[] = {{KIT_ACCEL_TABLE, KEYS, std::size(KEYS)}};

}  // namespace

void ResRegisterAccelerators() { KitResRegisterAccelerators(TABLES, std::size(TABLES)); }
