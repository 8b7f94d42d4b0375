/* phone.rexx: thumbnails of a phone's photo, a HEIC file. A phone held
   upright stores the picture as its sensor saw it, sideways, and names in
   the file the turn that shows it (HEIF's irot). GdImageCreateFromHeif
   gives the pixels as stored; GdImageCreateFromFile (and
   GdImageCreateFromString) give the picture as it is meant to be shown,
   turned upright. Each becomes a thumbnail with GdImageScale, on a card.
   Usage: korvid phone.rexx output.png [photo.heic]
   The photo defaults to images/phone.heic beside this program. */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out photo
if out = '' then out = 'phone.png'
if photo = '' then do
    parse source . . me
    photo = left(me, lastpos('/', me)) || 'images/phone.heic'
end

stored = GdImageCreateFromHeif(photo)
shown = GdImageCreateFromFile(photo)
if stored = '' | shown = '' then do
    say 'cannot read' photo
    exit 1
end

/* Thumbnails of at most 150 pixels a side, the aspect ratio kept. */
side = 150
storedThumb = Thumbnail(stored)
shownThumb = Thumbnail(shown)

gap = 16; textH = 18
sheetW = 3 * gap + GdImageGetWidth(storedThumb) + GdImageGetWidth(shownThumb)
sheetH = 2 * gap + side + 2 * textH
sheet = GdImageCreateTrueColor(sheetW, sheetH)
card   = GdTrueColor(228, 232, 236)
frame  = GdTrueColor(255, 255, 255)
shadow = GdTrueColorAlpha(0, 0, 0, 90)
ink    = GdTrueColor(50, 56, 64)
call GdImageFilledRectangle sheet, 0, 0, sheetW - 1, sheetH - 1, card

x = gap
call Place storedThumb, x, 'as stored'
call Place shownThumb, x + GdImageGetWidth(storedThumb) + gap, 'as shown'

call GdImagePng sheet, out
call GdImageDestroy sheet
call GdImageDestroy stored; call GdImageDestroy shown
call GdImageDestroy storedThumb; call GdImageDestroy shownThumb
say 'wrote' out
exit 0

/* A scaled copy whose longer side is side pixels. */
Thumbnail: procedure expose side
    parse arg im
    w = GdImageGetWidth(im); h = GdImageGetHeight(im)
    call GdImageSetInterpolationMethod im, 'GDBICUBIC'
    if w >= h then return GdImageScale(im, side, max(1, h * side % w))
    return GdImageScale(im, max(1, w * side % h), side)

/* A thumbnail in a white frame with a soft shadow, its caption under it,
   its bottom on the card's baseline. */
Place:
    parse arg thumb, px, caption
    tw = GdImageGetWidth(thumb); th = GdImageGetHeight(thumb)
    py = gap + side - th
    call GdImageFilledRectangle sheet, px - 1, py + 1, px + tw + 4, py + th + 4, shadow
    call GdImageFilledRectangle sheet, px - 3, py - 3, px + tw + 2, py + th + 2, frame
    call GdImageCopy sheet, thumb, px, py, 0, 0, tw, th
    cw = GdFontGetWidth('GDFONTSMALL')
    call GdImageString sheet, 'GDFONTSMALL', px + (tw - length(caption) * cw) % 2,,
        gap + side + 8, caption, ink
    return
