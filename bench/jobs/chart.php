<?php
// chart.php: the chart scene, drawn through PHP's gd (see chart.rexx).
// Usage: php chart.php OUT.png FONT.ttf
[$out, $font] = [$argv[1], $argv[2]];
[$w, $h, $base, $bars] = [1000, 600, 550, 300];
$im = imagecreate($w, $h);    // a palette image
$white = imagecolorallocate($im, 255, 255, 255);
$black = imagecolorallocate($im, 0, 0, 0);
$grey  = imagecolorallocate($im, 200, 200, 200);
$fill = [];
for ($k = 0; $k <= 5; $k++) $fill[$k] = imagecolorallocate($im, 40 * $k, 120 + 20 * $k, 220 - 30 * $k);
for ($g = 0; $g <= 10; $g++) {
    $y = $base - $g * 40;
    imageline($im, 40, $y, $w - 10, $y, $grey);
    imagestring($im, 2, 5, $y - 6, (string)($g * 10), $black);    // 2: gd's small font
}
imageline($im, 40, 50, 40, $base, $black);
imageline($im, 40, $base, $w - 10, $base, $black);
$top = []; $x = [];
for ($i = 0; $i < $bars; $i++) {
    $v = ($i * 37 + 11) % 97;
    $top[$i] = $base - (20 + $v * 4);
    $x[$i] = 42 + $i * 3;
    imagefilledrectangle($im, $x[$i], $top[$i], $x[$i] + 1, $base - 1, $fill[$i % 6]);
    if ($i % 2 == 0) imagestring($im, 1, $x[$i], $top[$i] - 16, (string)$v, $black);    // 1: tiny
}
for ($i = 0; $i < $bars - 1; $i++) {
    imageline($im, $x[$i], $top[$i] - 5, $x[$i + 1], $top[$i + 1] - 5, $black);
}
for ($i = 0; $i < $bars; $i += 25) imagestring($im, 2, $x[$i], $base + 6, (string)$i, $black);
if (imagettftext($im, 20, 0, 300, 35, $black, $font, 'Chart of 300 bars') === false) exit(1);
imagepng($im, $out);
imagedestroy($im);
