<?php
// chart.php: the web chart of chart.cgi, drawn through PHP's gd, run as
// php-cgi and under php-fpm. Keep it in step with chart.cgi.
$font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
$values = explode(',', $_GET['values'] ?? '');
if ($values === ['']) $values = explode(',', '12,19,3,5,2,3,9,15,7,11,4,8');
$values = array_map('intval', $values);
$n = count($values);
[$w, $h, $left, $base, $top] = [640, 400, 50, 360, 60];
$most = max(1, ...$values);
$im = imagecreate($w, $h);
$white = imagecolorallocate($im, 255, 255, 255);
$black = imagecolorallocate($im, 0, 0, 0);
$grey  = imagecolorallocate($im, 210, 210, 210);
$fill = [];
for ($k = 0; $k <= 5; $k++) $fill[$k] = imagecolorallocate($im, 40 * $k, 120 + 20 * $k, 220 - 30 * $k);
for ($g = 0; $g <= 4; $g++) {
    $y = $base - $g * intdiv($base - $top, 4);
    imageline($im, $left, $y, $w - 10, $y, $grey);
    imagestring($im, 2, 5, $y - 6, (string)intdiv($most * $g, 4), $black);    // 2: gd's small font
}
imageline($im, $left, $top, $left, $base, $black);
imageline($im, $left, $base, $w - 10, $base, $black);
$slot = intdiv($w - 10 - $left, $n);
for ($i = 1; $i <= $n; $i++) {
    $v = $values[$i - 1];
    $x = $left + ($i - 1) * $slot + 4;
    $y = $base - intdiv(($base - $top) * $v, $most);
    imagefilledrectangle($im, $x, $y, $x + $slot - 8, $base - 1, $fill[$i % 6]);
    imagestring($im, 1, $x, $y - 10, (string)$v, $black);    // 1: tiny
    imagestring($im, 2, $x, $base + 6, (string)$i, $black);
}
imagettftext($im, 16, 0, $left, 35, $black, $font, 'Requests per month');
header('Content-Type: image/png');
imagepng($im);
imagedestroy($im);
