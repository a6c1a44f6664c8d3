import { useRef, type KeyboardEvent, type PointerEvent } from 'react';
import type { TimelineSnapshot } from '../../records/types';
import { blockLeftPct, nearestIndex, pointerPct } from './timelineMath';

interface ScrubberProps {
  snapshots: TimelineSnapshot[];
  shown: number;
  onSelect(index: number): void;
}

export function Scrubber({ snapshots, shown, onSelect }: ScrubberProps) {
  const box = useRef<HTMLDivElement>(null);
  const dragging = useRef(false);
  const count = snapshots.length;
  const current = snapshots[shown];

  const pickAt = (x: number) => {
    const element = box.current;
    if (!element || count === 0) return;
    const rect = element.getBoundingClientRect();
    onSelect(nearestIndex(snapshots, pointerPct(x, rect.left, rect.width)));
  };
  const press = (event: PointerEvent<HTMLDivElement>) => {
    dragging.current = true;
    pickAt(event.clientX);
    // Captured so that a drag past the box's edge keeps selecting the nearest end.
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const move = (event: PointerEvent<HTMLDivElement>) => {
    if (dragging.current) pickAt(event.clientX);
  };
  const release = () => {
    dragging.current = false;
  };
  const key = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'ArrowLeft') onSelect(Math.max(0, shown - 1));
    else if (event.key === 'ArrowRight') onSelect(Math.min(count - 1, shown + 1));
    else return;
    event.preventDefault();
  };

  return (
    <div
      ref={box}
      role="slider"
      tabIndex={0}
      aria-label="Session Timeline Scrubber"
      aria-valuemin={1}
      aria-valuemax={count}
      aria-valuenow={shown + 1}
      aria-valuetext={current ? `${current.timeLabel}, ${shown + 1} of ${count}` : undefined}
      onPointerDown={press}
      onPointerMove={move}
      onPointerUp={release}
      onPointerCancel={release}
      onKeyDown={key}
      className="relative h-[72px] cursor-ew-resize select-none rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[12px]"
    >
      <div className="pointer-events-none absolute left-[12px] right-[12px] top-1/2 h-[2px] [transform:translateY(-50%)] bg-[#1E293B]" />
      {/* Blocks sit 20 px down the 70 px inner height, without a transform of their own, so that a
          checkpoint dot is stacked above the playhead that runs through the selected block's centre. */}
      {snapshots.map((snapshot, index) => (
        <button
          key={`${index}-${snapshot.snapshotId}`}
          type="button"
          data-testid="timeline-block"
          title={`${snapshot.timeLabel} — ${snapshot.threadTitle}`}
          aria-pressed={index === shown}
          onClick={() => onSelect(index)}
          style={{ left: `${blockLeftPct(snapshot)}%`, width: `${snapshot.blockWidthPct}%` }}
          className={`absolute top-[20px] flex h-[30px] cursor-ew-resize items-center justify-center rounded-[6px] border p-0 ${
            index === shown ? 'border-[#334155] bg-[#162033]' : 'border-[#1E293B] bg-[#0B111E] hover:border-[#334155]'
          }`}
        >
          {snapshot.isCheckpoint && (
            <span data-testid="checkpoint-dot" className="relative z-[2] h-[8px] w-[8px] rounded-full bg-[#22D3EE]" />
          )}
        </button>
      ))}
      {current && (
        <div
          data-testid="playhead"
          style={{ left: `${current.posPct}%` }}
          className="pointer-events-none absolute bottom-0 top-0 z-[1] w-[2px] [transform:translateX(-50%)] bg-[#FF6A00]"
        >
          <span
            data-testid="playhead-label"
            className="font-mono-telemetry absolute left-1/2 top-[-14px] [transform:translateX(-50%)] whitespace-nowrap rounded-[6px] bg-[#FF6A00] px-[7px] py-[2px] text-[10.5px] font-semibold text-[#FFFFFF]"
          >
            {current.timeLabel} · {shown + 1} of {count}
          </span>
        </div>
      )}
    </div>
  );
}
