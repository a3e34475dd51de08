#pragma once

// Sizes of the pictures and the positions that the game data file's integers give, in one
// place, so that the artwork and the integer list agree. Positions are laid out for a 1024 x 768
// board and also fit the 621 x 360 minimum. A negative offset named "from the bottom" or "from
// the right" is added by the game to the board's height or width.
namespace resgen::layout {

// Game menu (bottom left): toggle tab, expand and collapse chevrons, six item planks.
constexpr int kMenuX = 8;
constexpr int kMenuFromBottom = -24;
constexpr int kMenuToggleW = 120, kMenuToggleH = 24;
constexpr int kMenuToggleX = 2; // the game places the toggle at (2, 0) in the menu
constexpr int kChevronSize = 16;
constexpr int kExpandX = 100, kExpandY = 4;
constexpr int kCollapseX = 100, kCollapseY = 4;
constexpr int kMenuItemRows = 2;
constexpr int kMenuItemW = 160, kMenuItemH = 28;
constexpr int kMenuIconX = 8, kMenuLabelX = 34;

// Timer, pause button and gadgets at the bottom right.
constexpr int kTimerOffsetX = 0, kTimerFromBottom = -28, kTimerAlignment = 1;
constexpr int kTimerCellW = 14, kTimerCellH = 20, kTimerCells = 15;
constexpr int kTimerPanelW = 120, kTimerPanelH = 36;
constexpr int kPauseSize = 36;
constexpr int kGripSize = 16;
constexpr int kGripFromRight = -16, kGripFromBottom = -16;
constexpr int kPausedW = 400, kPausedH = 120;
// The hint bar's plate (the named item "hintbar"): the game keeps its outer kHintBarSlice
// pixels as drawn and stretches the rest to the bar's size, so its border and corners lie
// inside them.
constexpr int kHintBarW = 256, kHintBarH = 48, kHintBarSlice = 12;
constexpr int kPatternTile = 64;

// Start panel (also the restart panel's background).
constexpr int kStartPanelW = 600, kStartPanelH = 200;
constexpr int kHeadingX = 16, kHeadingY = 10, kHeadingW = 400, kHeadingH = 32;
constexpr int kStartX = 472, kStartY = 140, kStartW = 112, kStartH = 40;
constexpr int kBackX = 360, kBackY = 140, kBackW = 100, kBackH = 40;
constexpr int kCurvedX = 16, kCurvedY = 96, kStraightX = 176, kStraightY = 96;
constexpr int kCutW = 152, kCutH = 32;
constexpr int kTrackX = 36, kTrackY = 56, kTrackW = 320, kTrackH = 24;
constexpr int kKnobMinX = 100, kKnobMaxX = 340, kKnobY = 56, kKnobW = 16, kKnobH = 24;
constexpr int kRotationX = 372, kRotationY = 56, kRotationW = 224, kRotationH = 32;
constexpr int kRotationMarkX = 378, kRotationMarkY = 62;
constexpr int kMarkSize = 20; // the tick of the check boxes
constexpr int kSkewY = 140, kSkewX[3] = {16, 120, 224}, kSkewW = 96, kSkewH = 32;
constexpr int kRestartY = 80, kRestartX[3] = {40, 220, 400}, kRestartW = 160, kRestartH = 48;

// Options panel; content positions are relative to the content picture at (kContentX, kContentY).
constexpr int kOptionsW = 560, kOptionsH = 360;
constexpr int kContentX = 20, kContentY = 20, kContentW = 520, kContentH = 320;
constexpr int kOkW = 120, kOkH = 36;
constexpr int kCloseX = 384, kCloseY = 276;
constexpr int kVolumeLeft = 80, kVolumeRight = 280;
constexpr int kVolumeKnobY = 88; // relative to the panel, not to the content
constexpr int kVolumeKnobW = 20, kVolumeKnobH = 24;
constexpr int kColourRows = 3, kColourCols = 5, kColourStep = 40, kColourSquare = 32;
constexpr int kColourX = 40, kColourY = 144;
constexpr int kPatternCount = 5, kPatternSquare = 40, kPatternX = 290, kPatternStep = 44;
constexpr int kPatternY = 144;
constexpr int kColourMarker = 40, kPatternMarker = 48;
constexpr int kHintsMarkX = 60, kHintsMarkY = 304; // relative to the panel
constexpr int kVersionX = 435; // the game writes its version label from here to the right

// Exit, information and completed panels.
constexpr int kCardW = 440, kCardH = 280, kCardBand = 56, kCardRadius = 10;
constexpr int kBackdropW = 520, kBackdropH = 320; // exit and completed
constexpr int kInfoW = 480, kInfoH = 320;
constexpr int kCaptionH = 180; // exit caption: top 45 rows; completed caption: bottom 60 rows
constexpr int kExitCaptionX = 0, kExitCaptionY = 60;
constexpr int kExitCardX = 40, kExitCardY = 20;
constexpr int kCancelX = 40, kCancelY = 200, kSaveQuitX = 240, kSaveQuitY = 200;
constexpr int kExitButtonW = 160, kExitButtonH = 44;
constexpr int kInfoCardX = 20, kInfoCardY = 20, kInfoOkX = 160, kInfoOkY = 226;
constexpr int kCompletedCardX = 40, kCompletedCardY = 20;
constexpr int kCompletedOkX = 160, kCompletedOkY = 200;
constexpr int kCompletedOkWithDesktopX = 40, kCompletedOkWithDesktopY = 200;
constexpr int kDesktopX = 180, kDesktopY = 200, kDesktopW = 220, kDesktopH = 36;
constexpr int kAnimationSize = 64, kAnimationFrames = 17;
constexpr int kAnimation1X = 64, kAnimation1Y = 100, kAnimation2X = 392, kAnimation2Y = 100;

// Cutting and saving pictures with their progress bar.
constexpr int kNoticeW = 360, kNoticeH = 120;
constexpr int kBarX = 30, kBarY = 80, kBarW = 300, kBarH = 16;

// Gallery.
constexpr int kTileSize = 128;
constexpr int kFrameSize = 16;
constexpr int kGalleryLogoX = 16, kGalleryLogoY = 12, kGalleryLogoW = 176, kGalleryLogoH = 72;
constexpr int kTopPictureY = 30, kTopPictureW = 360, kTopPictureH = 44;
constexpr int kNextPageX = -6, kNextPageY = 4, kPreviousPageX = 6, kPreviousPageY = 4;
constexpr int kToggleX = 16, kToggleFromBottom = -70, kToggleW = 180, kToggleH = 28;
constexpr int kHideMarkX = 20, kHideMarkFromBottom = -66;
constexpr int kPagerFromBottom = -78; // also the thumbnails' bottom margin
constexpr int kFrameLeft = 200, kFrameTop = 96, kFrameFromRight = -24;
constexpr int kFrameTopRightY = 96, kBottomEdgeWidthTerm = -24, kFrameFromBottom = -68;
constexpr int kBottomEdgeX = 200, kBottomLeftFromBottom = -68;
constexpr int kTabScrollUpX = 64, kTabScrollDownX = 112, kTabScrollW = 40, kTabScrollH = 20;
constexpr int kVisibleTabsTerm = -64;
constexpr int kPageLabelX = 0, kPageLabelY = 26;
constexpr int kInnerX = 216, kInnerY = 112, kInnerWidthTerm = -240, kInnerHeightTerm = -180;
constexpr int kTabRows = 3;
constexpr int kTabW = 184, kTabH = 40, kTabX = 24, kSelectedTabX = 32, kNotchY = 128;
// Each category's name picture (categoryName.png, made with the puzzle packs) is drawn on its
// tab at the tab's corner, so it is at most this large and is set in ink: tabs are light.
constexpr int kLabelW = 160, kLabelH = 36;
constexpr int kPageLabelColour = 0x3C2814, kThumbNameColour = 0xFFFFFF;
constexpr int kThumbFrameColour = 0xFFFFFF, kThumbSelectedColour = 0xFFBB00;
constexpr int kThumbShadowColour = 0x202020;
constexpr int kQuitX = 8, kQuitFromBottom = -34, kQuitW = 112, kQuitH = 28;
constexpr int kMoreX = -8, kMoreFromBottom = -34, kMoreW = 150, kMoreH = 28;
constexpr int kOrnamentFromBottom = -34, kOrnamentW = 64, kOrnamentH = 28;
constexpr int kLink1X = 16, kLink1FromBottom = -34, kLink2X = 16, kLink2FromBottom = -106;
constexpr int kLink3X = 828, kLink3Y = 40; // from the board's corner, not its edges
constexpr int kLinkW = 176, kLinkH = 28;
constexpr int kPagerW = 240, kPagerH = 36, kPageButton = 28;
constexpr int kBadgeSize = 24, kInfoButtonSize = 18;
constexpr int kPlaceholderW = 120, kPlaceholderH = 90;

// Start-up pictures.
constexpr int kSplashW = 640, kSplashH = 480;
constexpr int kOverlayX = 188, kOverlayY = 327, kOverlayW = 264, kOverlayH = 48;
constexpr int kLogoW = 160, kLogoH = 48;

} // namespace resgen::layout
