#pragma once

// The type codes of the trigger actions. The numbers are what a mapping
// file stores in its TYPE attribute and what the stand-alone show carries:
// never renumber one. Codes without a display name in the catalogue are
// named after what they do. The enum is unscoped so that a code still
// passes wherever an int type is taken (a control's action type, a file's
// attribute).
namespace TriggerCode {

enum Code : int {
    // Global
    ShowSetupPage = 0,
    ShowControlPage = 1,
    ShowTouchPage = 2,
    ShowTimelinePanel = 3,
    NoOperation = 4,
    ShowFeaturesPanel = 5,
    ShowMixerPanel = 6,
    AddBank = 7,
    GlobalTouch = 8,
    AddFixtureGroup = 9,
    GlobalOnSceneFirst = 10,
    GlobalOnSceneLast = 17,
    GlobalOnSelection = 18,
    TurnBeamOff = 19,
    TurnBeamOn = 20,
    CenterBeam = 21,
    ResetAllFixtures = 22,
    ResetSelectedFixtures = 23,
    SnapshotAllValues = 24,
    SnapshotAdjustedValues = 25,
    SaveAdjustedValues = 26,
    FeatureGroupSelect = 27,
    FeatureGroupPrevious = 28,
    FeatureGroupNext = 29,
    GroupSelect = 30, // a group action in the global numbers
    GroupSelectPrevious = 31,
    GroupSelectNext = 32,
    BankSelect = 33, // a bank action in the global numbers
    BankSelectPrevious = 34,
    BankSelectNext = 35,
    ReservedFirst = 36,
    ReservedLast = 49,
    MasterSpeed = 50,
    MasterShowNext = 51,
    MasterShowPrevious = 52,
    MasterShowPause = 53,
    OtherGo = 54,
    BpmTap = 55,
    PulseThreshold = 56,
    MasterShowStop = 57,

    // Scene
    SceneDimmer = 100,
    SceneSpeed = 101,
    ScenePhase = 102,
    SceneSize = 103,
    SceneProgress = 104,
    SceneNext = 105,
    ScenePrevious = 106,
    ScenePlay = 107,
    ScenePlayForwards = 108,
    ScenePause = 109,
    ScenePlayBackwards = 110,
    ScenePlayBackAndForth = 111,
    FadeSpeed = 112,
    SceneFx = 113,

    // Bank
    BankPause = 150,
    BankNext = 151,
    BankPrevious = 152,
    SceneAdd = 153,

    // Feature
    Fader = 210,
    FaderSwitch = 211,
    FeatureFan = 220,
    FeatureColor = 221,
    FeaturePanTilt = 222,
    FeaturePreset = 223,
    FeaturePresetSwitch = 224,
    FeatureColorSwitch = 225,
    FeaturePanTiltSwitch = 226,
    PreviousPreset = 227,
    NextPreset = 228,
    FeatureValue = 229,

    // Group
    MixerReset = 230,
    MixerDimmer = 231,
    MixerHue = 232,
    MixerSaturation = 233,
    MixerColor = 234,
    MixerBlackout = 235,
    MixerStrobe = 236,
    MixerFull = 237,
    MixerFullExclusive = 238,
    MixerFlash = 239,
    MixerFlashExclusive = 240,
    MixerStrobeSpeed = 241,

    // Selection: a stored selection, one beam, then the plan view's select
    // menu (its entries in the view's own order, shift down before up).
    BeamSelection = 250,
    BeamSelectOne = 251,
    PlanSelectAll = 252,
    PlanInvertSelection = 253,
    PlanSelectOneInTwo = 254,
    PlanSelectOneInThree = 255,
    PlanSelectOneInFour = 256,
    PlanShiftDownSelection = 257,
    PlanShiftUpSelection = 258,

    // Feature
    FavoriteColor = 259,
};

} // namespace TriggerCode
