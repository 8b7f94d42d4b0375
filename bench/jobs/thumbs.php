<?php
// thumbs.php: thumbnails of a folder of photos, through PHP's gd (see thumbs.rexx).
// Usage: php thumbs.php LIST OUTDIR
// PHP's gd does not turn a photo by its EXIF orientation: each is turned
// by hand, as LIST says (imagerotate's angles are counter-clockwise).
[$list, $outdir] = [$argv[1], $argv[2]];
$folder = dirname($list);
foreach (file($list, FILE_IGNORE_NEW_LINES) as $line) {
    [$name, $orientation] = explode(' ', $line);
    $im = imagecreatefromjpeg("$folder/$name");
    if ($im === false) exit(1);
    $im = upright($im, (int)$orientation);
    [$w, $h] = [imagesx($im), imagesy($im)];
    [$tw, $th] = [intdiv($w, 10), intdiv($h, 10)];
    $thumb = imagecreatetruecolor($tw, $th);
    imagecopyresampled($thumb, $im, 0, 0, 0, 0, $tw, $th, $w, $h);
    imagejpeg($thumb, "$outdir/$name", 85);
    imagedestroy($thumb);
    imagedestroy($im);
}

// The photo the way the camera meant, for an EXIF orientation (0: none).
function upright($im, int $orientation) {
    switch ($orientation) {
    case 2: imageflip($im, IMG_FLIP_HORIZONTAL); break;
    case 3: imageflip($im, IMG_FLIP_BOTH); break;
    case 4: imageflip($im, IMG_FLIP_VERTICAL); break;
    case 5: $im = turned($im, 90); imageflip($im, IMG_FLIP_VERTICAL); break;
    case 6: $im = turned($im, 270); break;
    case 7: $im = turned($im, 270); imageflip($im, IMG_FLIP_VERTICAL); break;
    case 8: $im = turned($im, 90); break;
    }
    return $im;
}

function turned($im, int $angle) {
    $turned = imagerotate($im, $angle, 0);
    imagedestroy($im);
    return $turned;
}
