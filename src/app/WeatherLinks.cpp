// The game's own world of the weather's drops: the view they fall over (the
// game state's rotation and zoom, the map view's position and size), the
// palette state's light, the window layer's opening flag, the drop sprites'
// pictures and sizes (the control entries the weather names), drawn from the
// interface pictures by gfx, and the system sound player; and the clouds'
// world: the window layer's view position, opening flag and bank request
// and the weather's shown cloudiness and wind.
#include "app/GameState.h"
#include "core/SingletonTable.h"
#include "gfx/PaletteState.h"
#include "gfx/UiPictures.h"
#include "mapview/MapView.h"
#include "sim/Weather.h"
#include "sound/GameSound.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayer.h"
#include "world/CloudLayer.h"

int WeatherWorld::ViewDirection() {
    const CGameState* gs = SingletonTable.gameState;
    return gs ? gs->viewRotation : 0;
}
float WeatherWorld::Zoom() {
    const CGameState* gs = SingletonTable.gameState;
    return gs ? gs->zoom : 0.0f;
}
void WeatherWorld::ViewPosition(float& x, float& y) {
    const CMapView* view = SingletonTable.mapView;
    x = view ? float(view->mainView.scrollX) : 0.0f;
    y = view ? float(view->mainView.scrollY) : 0.0f;
}
int WeatherWorld::ScreenWidth() {
    const CMapView* view = SingletonTable.mapView;
    return view ? view->mainView.viewport.width : 0;
}
int WeatherWorld::ScreenHeight() {
    const CMapView* view = SingletonTable.mapView;
    return view ? view->mainView.viewport.height : 0;
}
// The window layer's opening flag stands for the opening sequence's state.
bool WeatherWorld::OpeningSequenceRunning() {
    const CWindowLayer* layer = SingletonTable.windowLayer;
    return layer && layer->openingFlag != 0;
}
int WeatherWorld::LightTintAlpha() {
    const CPaletteState* palette = SingletonTable.paletteState;
    return palette ? int(palette->lightColour.tint >> 24) : 0;
}
// The sprite's control in the live table gives its size.
void WeatherWorld::SpriteSize(int sprite, int& width, int& height) {
    width = height = 0;
    if (sprite < 0 || sprite >= kControlCount) return;
    const UiControlRecord& control = UiControlTable[size_t(sprite)];
    width = control.width;
    height = control.height;
}
// The sprite's control names its picture, which gfx draws turned; the
// colour's alpha is the opacity.
void WeatherWorld::DrawSprite(const WeatherSpriteDraw& sprite) {
    if (sprite.sprite < 0 || sprite.sprite >= kControlCount) return;
    DrawUiPictureTurned(UiControlTable[size_t(sprite.sprite)].image, int(sprite.colour >> 24), sprite.x, sprite.y,
        sprite.width, sprite.height, sprite.colour, sprite.scale, sprite.angle);
}
// The system player's sound at full volume; the handle is let go at once.
void WeatherWorld::PlaySound(int soundId) {
    if (CGameSound* sound = SingletonTable.gameSound) (void)sound->systemPlayer.Play(soundId, 1.0f);
}

void CloudWorld::ReadNeighbours(CloudUpdateInputs& in) {
    if (const CWindowLayer* layer = SingletonTable.windowLayer) {
        in.viewX = layer->viewPositionX;
        in.viewY = layer->viewPositionY;
        in.openingFlag = layer->openingFlag;
        in.bankRequest = layer->cloudBankRequest;
    }
    in.cloudiness = GetShownCloudiness();
    in.windAngle = GetWindAngle();
}
void CloudWorld::KeepBankRequest(uint32_t request) {
    if (CWindowLayer* layer = SingletonTable.windowLayer) layer->cloudBankRequest = request;
}
