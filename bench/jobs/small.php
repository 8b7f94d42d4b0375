<?php
// small.php: the short job through PHP's gd (see small.rexx).
$im = imagecreate(64, 32);
$bg = imagecolorallocate($im, 255, 255, 255);
$fg = imagecolorallocate($im, 0, 0, 128);
imagerectangle($im, 0, 0, 63, 31, $fg);
imagestring($im, 2, 8, 10, 'small', $fg);
imagepng($im, $argv[1]);
imagedestroy($im);
