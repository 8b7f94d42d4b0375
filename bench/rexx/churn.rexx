/* churn.rexx: creates and destroys N images, one at a time.
   Usage: korvid churn.rexx N
   The peak memory of the run must not depend on N. */
parse arg n .
do i = 1 to n
  im = GdImageCreate(16, 16)
  call GdImageDestroy im
end
say im
