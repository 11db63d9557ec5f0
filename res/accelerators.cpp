#include "res/accelerators.h"

#include <iterator>

#include "kit/accel.h"
#include "kit/event.h"
#include "kit/res.h"

namespace {

constexpr int kCtrl = ACCEL_CTRL, kShift = ACCEL_SHIFT, kAlt = ACCEL_ALT;
constexpr int kCtrlShift = ACCEL_CTRL | ACCEL_SHIFT;

// Each key once: the kit takes a key's first entry, so a second one could
// never act.  Ctrl+N gives the page window's New Page (1069) everywhere; the
// task and Sitebox windows take that id for their own New Page.  Ctrl+W is
// the Sitebox window's Clean Up; elsewhere the page's dispatcher decides.
const KIT_ACCEL kKeys[] = {
    {'Z', kCtrl, 32026},       {K_BS, kAlt, 32026},
    {'X', kCtrl, 32027},       {K_DEL, kShift, 32027},
    {'C', kCtrl, 32028},       {K_INS, kCtrl, 32028},
    {'V', kCtrl, 32029},       {K_INS, kShift, 32029},
    {K_DEL, kCtrl, 32030},
    {K_F(1), kAlt, 32462},     {K_F(1), kCtrl, 32457},
    {'N', kCtrlShift, 1009},
    {'O', kCtrl, 1004},
    {'N', kCtrl, 1069},
    {'S', kCtrl, 1084},        {'P', kCtrl, 1089},
    {'Y', kCtrl, 1134},        {'A', kCtrl, 1138},
    {'C', kCtrlShift, 1149},   {'V', kCtrlShift, 1003},
    {'F', kCtrlShift, 1140},   {'G', kCtrl, 1141},        {'G', kCtrlShift, 1237},
    {K_ENTER, kShift, 1110},   {'M', kCtrl, 1234},
    {'T', kCtrlShift, 1068},   {'B', kCtrlShift, 1161},   {'I', kCtrlShift, 1169},
    {'U', kCtrlShift, 1171},   {'J', kCtrlShift, 1173},
    {'1', kCtrl, 1025},        {'2', kCtrl, 1026},        {'3', kCtrl, 1027},
    {'4', kCtrl, 1028},        {'5', kCtrl, 1029},        {'6', kCtrl, 1030},
    {'T', kCtrl, 1075},        {'W', kCtrl, 1076},
    {'B', kCtrl, 1113},        {'F', kCtrl, 1114},
    {'S', kCtrlShift, 1232},   {'R', kCtrlShift, 1081},   {'H', kCtrlShift, 1124},
};

const KitAccelRes kTables[] = {{KIT_ACCEL_TABLE, kKeys, std::size(kKeys)}};

}  // namespace

void ResRegisterAccelerators() { KitResRegisterAccelerators(kTables, std::size(kTables)); }
