/* affine.rexx: pictures laid on slanted planes with affine matrices. A cube
   drawn in isometric view: the photo on its left face, a label on its
   right face and a tiled lid on top, each face a square picture taken to
   a parallelogram by a matrix (a scale, a shear, a turn, a move: helpers
   combined with GdAffineConcat) and copied into the picture with
   GdTransformAffineCopy; a shadow on the floor; and beside the cube a
   postcard of the photo, turned with GdAffineRotate.
   Usage: korvid affine.rexx output.png [photo]
   The photo defaults to images/photo.jpg beside this program. */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out photo
if out = '' then out = 'affine.png'
parse source . . me
if photo = '' then photo = left(me, lastpos('/', me)) || 'images/photo.jpg'
font = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'

src = GdImageCreateFromFile(photo)
if src = '' then do
    say 'cannot read' photo
    exit 1
end
srcW = GdImageGetWidth(src); srcH = GdImageGetHeight(src)

/* The picture: a wall over a floor. */
w = 560; h = 360; horizon = 185
pic = GdImageCreateTrueColor(w, h)
do y = 0 to h - 1
    if y < horizon then shade = 236 - y % 12
    else shade = 200 - (y - horizon) % 4
    call GdImageLine pic, 0, y, w - 1, y, GdTrueColor(shade, shade - 6, shade - 16)
end

/* Each face is F x F pixels before its matrix. */
F = 150
face.left = Square(src, F)
face.right = Label(F)
face.top = Tiles(F)
call GdImageBrightness face.right, -28               /* the side away from the light */
call GdImageBrightness face.top, 24                  /* the lid, lit from above */

/* Isometric view: a face's width runs at 30 degrees to the horizontal,
   so it is shortened to cos 30 and slanted up or down by 30 degrees. */
cos30 = 0.8660254037844387
narrow = GdAffineScale(cos30, 1)
x0 = 210; y0 = 180                                   /* the cube's front top corner */
sin30F = F % 2
leftFace = Concat(narrow, GdAffineShearVertical(30), GdAffineTranslate(x0 - cos30 * F, y0 - sin30F))
rightFace = Concat(narrow, GdAffineShearVertical(-30), GdAffineTranslate(x0, y0))
/* The lid: a square turned by 45 degrees, then squashed to the diamond of
   an isometric top (its diagonals in the ratio of cos 30 to sin 30). */
lid = Concat(GdAffineRotate(-45), GdAffineScale(1.224744871391589, 0.7071067811865476),,
             GdAffineTranslate(x0 - cos30 * F, y0 - sin30F))

/* The shadow first: the cube's foot (the lid's diamond, one face lower),
   stretched and moved away from the light, in translucent black. */
shadow = GdImageCreateTrueColor(F, F)
call GdImageAlphaBlending shadow, 0
call GdImageFilledRectangle shadow, 0, 0, F - 1, F - 1, GdTrueColorAlpha(20, 20, 30, 80)
foot = Concat(GdAffineRotate(-45), GdAffineScale(1.6, 0.7071067811865476),,
              GdAffineTranslate(x0 - cos30 * F + 40, y0 - sin30F + F + 6))
call GdTransformAffineCopy pic, 0, 0, shadow, 0, 0, F, F, foot

call GdTransformAffineCopy pic, 0, 0, face.left, 0, 0, F, F, leftFace
call GdTransformAffineCopy pic, 0, 0, face.right, 0, 0, F, F, rightFace
call GdTransformAffineCopy pic, 0, 0, face.top, 0, 0, F, F, lid

/* The postcard: the photo in a white border, turned by -8 degrees (that is
   counter-clockwise on the screen) about its top left corner, with a soft
   shadow beneath it. */
cardW = 170; cardH = max(1, srcH * (cardW - 12) % srcW) + 12
card = GdImageCreateTrueColor(cardW, cardH)
call GdImageFilledRectangle card, 0, 0, cardW - 1, cardH - 1, GdTrueColor(250, 248, 242)
call GdImageCopyResampled card, src, 6, 6, 0, 0, cardW - 12, cardH - 12, srcW, srcH
turn = GdAffineRotate(-8)
blur = GdImageCreateTrueColor(cardW, cardH)
call GdImageAlphaBlending blur, 0
call GdImageFilledRectangle blur, 0, 0, cardW - 1, cardH - 1, GdTrueColorAlpha(0, 0, 0, 100)
do i = 1 to 3
    call GdTransformAffineCopy pic, 365 + i * 2, 38 + i * 2, blur, 0, 0, cardW, cardH, turn
end
call GdTransformAffineCopy pic, 365, 38, card, 0, 0, cardW, cardH, turn

/* A caption under the postcard, slanted as italics by a shear. */
caption = GdImageCreateTrueColor(180, 24)
call GdImageAlphaBlending caption, 0
call GdImageFilledRectangle caption, 0, 0, 179, 23, GdTrueColorAlpha(0, 0, 0, 127)
call GdImageAlphaBlending caption, 1
error = GdImageStringTTF(caption, 'box.', GdTrueColor(70, 60, 50), font, 12, 0, 2, 17, 'sunset, by matrix')
call GdTransformAffineCopy pic, 385, 200, caption, 0, 0, 180, 24, GdAffineShearHorizontal(-20)

call GdImagePng pic, out
say 'wrote' out
call GdImageDestroy face.left; call GdImageDestroy face.right; call GdImageDestroy face.top
call GdImageDestroy caption; call GdImageDestroy blur; call GdImageDestroy card
call GdImageDestroy shadow; call GdImageDestroy pic; call GdImageDestroy src
exit

/* The matrices in order: the first one's work first. */
Concat: procedure
    m = arg(1)
    do i = 2 to arg()
        m = GdAffineConcat(m, arg(i))
    end
    return m

/* The middle square of the photo, size x size. */
Square: procedure
    parse arg src, size
    w = GdImageGetWidth(src); h = GdImageGetHeight(src); side = min(w, h)
    square = GdImageCreateTrueColor(size, size)
    call GdImageCopyResampled square, src, 0, 0, (w - side) % 2, (h - side) % 2, size, size, side, side
    return square

/* A board with a word on it in large letters and a small line under it. */
Label: procedure expose font
    parse arg size
    board = GdImageCreateTrueColor(size, size)
    call GdImageFilledRectangle board, 0, 0, size - 1, size - 1, GdTrueColor(196, 64, 44)
    call GdImageRectangle board, 8, 8, size - 9, size - 9, GdTrueColor(250, 224, 200)
    ink = GdTrueColor(255, 246, 232)
    error = GdImageStringTTF(board, 'box.', ink, font, 30, 0, 20, 88, 'REXX')
    error = GdImageStringTTF(board, 'box.', ink, font, 10, 0, 22, 114, 'draws with gd')
    return board

/* Tiles of two colours, one of them the photo's sky. */
Tiles: procedure
    parse arg size
    tiles = GdImageCreateTrueColor(size, size)
    step = size % 5
    do y = 0 to 4
        do x = 0 to 4
            colour = GdTrueColor(230, 200, 120)
            if (x + y) // 2 then colour = GdTrueColor(70, 80, 140)
            call GdImageFilledRectangle tiles, x * step, y * step, x * step + step - 1, y * step + step - 1, colour
        end
    end
    return tiles
